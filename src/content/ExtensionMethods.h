#pragma once

// The helpers the whole game shares, by subject; they keep the one name every caller uses
// (ExtensionMethods::...). None holds state between calls.
#include "content/ListsAndNumbers.h"
#include "content/Shuffles.h"
#include "content/TextCipher.h"
#include "content/TextCutting.h"
