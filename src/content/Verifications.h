#pragma once

#include "platform/runtime/Behaviour.h"

namespace halvory {

// Reminds whoever reads the log at start-up of the checks the content needs by hand.
class Verifications : public Behaviour {
public:
    static constexpr const char* kReminder =
        "Comprobar cosas como cantidad de niveles o letras de cada nivel que nunca sean más de 9 por palabra "
        "y "
        "entren todas las letras";

protected:
    void Start() override;
};

}  // namespace halvory
