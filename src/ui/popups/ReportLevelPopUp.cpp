/*
 * Builds a mailto link naming the app version, the pack and the level, and passes it to Opener.
 * CurrentMailLink takes pack and level from GameData, Subject formats them and MailLink checks the
 * address and joins the parts. An empty string means "no link" all along this path, and PressApply
 * logs that case instead of opening anything.
 */
#include "ui/popups/ReportLevelPopUp.h"

#include <algorithm>

#include "content/GameData.h"
#include "content/Level.h"
#include "content/NuevoPack.h"
#include "content/TextLookup.h"
#include "device/AudioManager.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Opener.h"
#include "platform/log/Log.h"
#include "platform/text/CaseMap.h"
#include "platform/text/PercentEncode.h"
#include "platform/text/Utf8.h"

namespace halvory {
namespace {

// One mailbox: something@something, nothing that would end the address or start a field.
bool IsPlainMailbox(std::string_view address) {
    // "a@b" passes, while "@b", "a@" and "a@b@c" are refused.
    const std::size_t at = address.find('@');
    if (at == 0 || at == std::string_view::npos || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string_view::npos)
        return false;
    return std::none_of(address.begin(), address.end(), [](char ch) {
        // Where char is signed, bytes from 0x80 up would be negative and fall under the 0x20
        // limit, so they are compared as unsigned.
        const auto c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7f || ch == '?' || ch == '&' || ch == '#' || ch == ',' || ch == '%' ||
               ch == '<' || ch == '>' || ch == '"' || ch == '\\';
    });
}

}  // namespace

std::string ReportLevelPopUp::Subject(std::string_view version, std::string_view packId,
                                      std::string_view levelId) {
    // Cut by characters so that none is split; a shorter id is used whole. Version "1.2", pack
    // "animals" and level "07_BALLOON" give "HVY v1.2 - [ANIMALSx07_B]".
    const std::u32string id = DecodeUtf8(levelId);
    return "HVY v" + std::string(version) + " - [" + ToUpper(packId) + "x" +
           EncodeUtf8(ToUpper(id.substr(0, 4))) + "]";
}

std::string ReportLevelPopUp::MailLink(std::string_view address, std::string_view subject) {
    if (!IsPlainMailbox(address))
        return {};
    // The address goes in unescaped, which is why it had to pass IsPlainMailbox first.
    return "mailto:" + std::string(address) + "?subject=" + PercentEncode(subject) + "&body=";
}

std::string ReportLevelPopUp::CurrentMailLink() {
    GameData* data = GameData::instance;
    const NuevoPack* pack = data ? data->GetPack() : nullptr;
    const Level* level = data ? data->GetLevel() : nullptr;
    if (!pack || !level)
        return {};
    return MailLink(TextLookup::GetText("Main_Mail"),
                    Subject(DeviceInfo::Current().AppVersion(), pack->packId, level->id));
}

void ReportLevelPopUp::PressApply() {
    const std::string link = CurrentMailLink();
    if (link.empty()) {
        Log::Warning(">>> No mail link for the report: no level on screen or no plain support address.");
    } else if (!Opener::Open(link)) {
        Log::Warning(">>> The mail link could not be opened.");
    }
    AudioManager::Play(SoundId::Click);
}

}  // namespace halvory
