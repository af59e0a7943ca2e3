/*
 * Keeps the game's settings as a table of specs plus one stored text and source per entry. Load
 * starts from the table's defaults, then lays the TOML file, the environment and the flags over
 * them in that order, so the later source wins. Values from those three sources go through Accept,
 * which checks them against the spec and stores one normal spelling; a refused value leaves what
 * the earlier source set. The typed getters rely on that spelling and turn the text back into a
 * value at each call. The same table also drives the log summary and the example file, so a new
 * entry appears there without further code.
 */
#include "content/Settings.h"

#include <toml++/toml.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/log/Log.h"
#include "platform/text/Ascii.h"
#include "platform/text/Numbers.h"

namespace halvory {
namespace {

// Outside text shown in a log line: no control characters, bounded length.
std::string Shown(std::string_view text) {
    std::string out;
    // The cut comes first, so a huge value costs at most 120 bytes of work and 123 bytes of log
    // with the dots.
    for (char c : text.substr(0, 120)) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > 120)
        out += "...";
    return out;
}

// Builds a TOML basic string for the example file. A quote or backslash gets a backslash before
// it, so a"b becomes "a\"b". Nothing else is escaped, which suits the one-line defaults and names
// passed here; text with line breaks would need more.
std::string TomlQuoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The spelling of a setting as a flag: frame_cap gives --frame-cap. ApplyFlags undoes this by
// dropping the dashes in front and turning '-' back into '_', so the two must change together.
std::string FlagName(const char* name) {
    std::string flag = std::string("--") + name;
    for (char& c : flag) {
        if (c == '_')
            c = '-';
    }
    return flag;
}

// The words are chosen to read on after "should be" in LoadFile and "is not" in Lookup.
const char* TypeName(SettingType type) {
    switch (type) {
        case SettingType::String:
            return "a string";
        case SettingType::Int:
            return "an integer";
        case SettingType::Bool:
            return "true or false";
        case SettingType::Number:
            return "a number";
    }
    // Reached only by a value outside the enumerators. The switch has no default case, so a
    // compiler that checks switches can point at a type added later.
    return "a value";
}

// One format for numbers stored by Accept, floats read from the file and the limits named in a
// refusal, so a limit is shown in the same form as a stored value.
std::string FormatPlain(double value) {
    return FormatFloat(value);
}

// Takes the spellings people type in flags and environment variables, in any ASCII case: "YES" and
// "on" are true, "0" is false. Anything else, "2" or an empty text included, returns false and
// leaves `out` as it was, so callers must test the result before reading `out`.
bool ParseBool(std::string_view text, bool& out) {
    std::string lower = AsciiLower(text);
    if (lower == "true" || lower == "1" || lower == "yes" || lower == "on") {
        out = true;
        return true;
    }
    if (lower == "false" || lower == "0" || lower == "no" || lower == "off") {
        out = false;
        return true;
    }
    return false;
}

// Compares `value` with each piece of a list split at '|'. For "pc|mobile" and "mobile", the first
// round finds the bar at 2 and compares "pc", then the rest is "mobile" with no bar left and it
// matches. Whole pieces must be equal, so "mob" is refused.
bool IsChoice(const char* choices, std::string_view value) {
    std::string_view rest = choices;
    while (true) {
        auto bar = rest.find('|');
        // With no bar left, `bar` is npos and substr(0, npos) is the whole rest, so the last piece
        // needs no case of its own. The test for npos has to come after this comparison, or the
        // last choice would never match.
        if (rest.substr(0, bar) == value)
            return true;
        if (bar == std::string_view::npos)
            return false;
        rest = rest.substr(bar + 1);
    }
}

}  // namespace

// These words appear in the settings summary and as the origin in refusals of values given through
// Set.
const char* SettingSourceName(Settings::Source source) {
    switch (source) {
        case Settings::Source::Default:
            return "default";
        case Settings::Source::File:
            return "file";
        case Settings::Source::Environment:
            return "environment";
        case Settings::Source::Flag:
            return "flag";
    }
    return "default";
}

// The list of settings the game knows; a name not in it is refused from any source. Defaults are
// stored without passing Accept, so write them in the form Accept would store: "true" or "false"
// for a Bool, lower case for a setting with choices, plain digits within the limits for an Int. A
// doc text ends without a full stop, since ExampleText adds one. Fields must be named in the order
// SettingSpec declares them.
const std::vector<SettingSpec>& Settings::GameTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good. A Settings object works on its own copy.
    static const std::vector<SettingSpec> table = {
        {.name = "device",
         .type = SettingType::String,
         .defaultValue = "pc",
         .doc = "\"pc\" or \"mobile\": the desktop or the phone profile",
         .envVar = "HALVORY_DEVICE",
         .choices = "pc|mobile"},
        {.name = "local_encryption_key",
         .type = SettingType::String,
         .defaultValue = "HalvoryLocalKey2026",
         .doc = "Key that deciphers the built-in endpoint table",
         .envVar = "HALVORY_LOCAL_KEY",
         .secret = true,
         .nonEmpty = true},
        {.name = "web_encryption_key",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "Key for the maker's web service (unused for now)",
         .envVar = "HALVORY_WEB_KEY",
         .secret = true},
        {.name = "maker_server",
         .type = SettingType::String,
         .defaultValue = "",
         .doc =
             "Origin of the maker's server, e.g. \"https://example.org\"; empty keeps the built-in addresses",
         .envVar = "HALVORY_MAKER_SERVER"},
        {.name = "privacy_policy_url",
         .type = SettingType::String,
         .defaultValue = "http://127.0.0.1:8765/privacypolicy",
         .doc = "Address of the privacy policy page"},
        {.name = "frame_cap",
         .type = SettingType::Int,
         .defaultValue = "60",
         .doc = "Frames per second at most",
         .minInt = 1,
         .maxInt = 1000},
        {.name = "slow_frame_ms",
         .type = SettingType::Int,
         .defaultValue = "0",
         .doc = "A frame working longer than this many milliseconds logs where its time went; 0: off",
         .minInt = 0,
         .maxInt = 10000},
        {.name = "text_shaping",
         .type = SettingType::Bool,
         .defaultValue = "true",
         .doc = "Shape joining and right-to-left scripts and find fonts for letters the text font lacks"},
        {.name = "window_width",
         .type = SettingType::Int,
         .defaultValue = "0",
         .doc = "Width of the window in pixels; 0 with window_height 0: 9:16 at 80 % of the screen's height",
         .minInt = 0,
         .maxInt = 16384},
        {.name = "window_height",
         .type = SettingType::Int,
         .defaultValue = "0",
         .doc = "Height of the window in pixels (see window_width)",
         .minInt = 0,
         .maxInt = 16384},
        {.name = "language",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "Language of the game (\"English\", \"Spanish\", ...); empty follows the system"},

        // Saved progress and the log

        // Screens and pop-ups
        {.name = "rate_url_android",
         .type = SettingType::String,
         .defaultValue = "http://127.0.0.1:8765/store/android",
         .doc = "The game's store page that the rate pop-up opens on phones"},
        {.name = "rate_url_ios",
         .type = SettingType::String,
         .defaultValue = "http://127.0.0.1:8765/store/ios",
         .doc = "The game's store page on the other phone store"},
        {.name = "rate_url_web",
         .type = SettingType::String,
         .defaultValue = "http://127.0.0.1:8765/",
         .doc = "The maker's web site, opened by the rate pop-up on desktop"},

        // Stream connectors
        {.name = "stream_channel",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "Channel address to connect to at start, as if the streamer had typed it (also --connect)"},
        {.name = "stream_channels",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "More channel addresses (one per platform), separated by commas, connected at start beside "
                "stream_channel (a repeated --connect)"},
        {.name = "stream_default_platform",
         .type = SettingType::String,
         .defaultValue = "Twitch",
         .doc = "Platform of a bare channel name when no address was used before (\"Twitch\", \"Youtube\", "
                "\"Kick\", \"Tiktok\"); likewise, the first time the all-time board is read, the platform "
                "whose viewers it keeps without a platform mark from then on"},
        {.name = "stream_marker_youtube_watch",
         .type = SettingType::String,
         .defaultValue = "youtube.com/watch?v=",
         .doc = "YouTube's watch-page prefix, recognised in typed addresses and used to rebuild them"},
        {.name = "stream_marker_twitch_tv",
         .type = SettingType::String,
         .defaultValue = "twitch.tv/",
         .doc = "Twitch's channel-page domain (.tv form) followed by \"/\""},
        {.name = "stream_marker_twitch_com",
         .type = SettingType::String,
         .defaultValue = "twitch.com/",
         .doc = "Twitch's channel-page domain (.com form) followed by \"/\""},
        {.name = "stream_marker_kick",
         .type = SettingType::String,
         .defaultValue = "kick.com/",
         .doc = "Kick's domain followed by \"/\""},
        {.name = "stream_marker_tiktok",
         .type = SettingType::String,
         .defaultValue = "tiktok.com/",
         .doc = "TikTok's domain followed by \"/\""},
        {.name = "stream_developer_account",
         .type = SettingType::String,
         .defaultValue = "tarnil",
         .doc = "Login whose chat lines get the developer rank (Twitch, Kick, TikTok logins only); empty: "
                "nobody"},
        {.name = "stream_ping_after_seconds",
         .type = SettingType::Int,
         .defaultValue = "60",
         .doc = "Quiet seconds on a chat link before we send our own PING",
         .minInt = 1,
         .maxInt = 3600},
        {.name = "stream_ping_timeout_seconds",
         .type = SettingType::Int,
         .defaultValue = "10",
         .doc = "Seconds a PING may go unanswered before the link counts as lost",
         .minInt = 1,
         .maxInt = 600},
        {.name = "stream_frame_budget_ms",
         .type = SettingType::Int,
         .defaultValue = "4",
         .doc = "Milliseconds a frame may spend on waiting chat lines; the rest waits for the next frame",
         .minInt = 1,
         .maxInt = 100},
        {.name = "twitch_irc_host",
         .type = SettingType::String,
         .defaultValue = "irc.chat.twitch.tv",
         .doc = "Host of the Twitch chat server",
         .nonEmpty = true},
        {.name = "twitch_irc_ports",
         .type = SettingType::String,
         .defaultValue = "6697/tls,443/tls,6667/plain",
         .doc = "Chat server ports tried in order, each \"PORT/tls\" or \"PORT/plain\"",
         .nonEmpty = true},
        {.name = "twitch_irc_ca_file",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "PEM file of the authorities trusted for the chat server's TLS certificate; empty: the "
                "system's"},
        {.name = "twitch_connect_timeout_seconds",
         .type = SettingType::Int,
         .defaultValue = "5",
         .doc = "Seconds one chat server port may take to connect (TLS handshake included)",
         .minInt = 1,
         .maxInt = 120},
        {.name = "twitch_join_timeout_seconds",
         .type = SettingType::Int,
         .defaultValue = "10",
         .doc = "Seconds the chat server may take to welcome the login, and the channel to answer the "
                "JOIN; a channel that never answers is not found",
         .minInt = 1,
         .maxInt = 120},
        {.name = "twitch_irc_password",
         .type = SettingType::String,
         .defaultValue = "kappa",
         .doc = "Password sent with the anonymous chat login",
         .envVar = "HALVORY_TWITCH_IRC_PASSWORD",
         .secret = true},
        {.name = "twitch_identity_host",
         .type = SettingType::String,
         .defaultValue = "https://id.twitch.tv",
         .doc = "Origin of Twitch's identity service (application tokens)"},
        {.name = "twitch_api_host",
         .type = SettingType::String,
         .defaultValue = "https://api.twitch.tv",
         .doc = "Origin of Twitch's HTTP API (viewer and follower figures)"},
        {.name = "twitch_client_id",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "Twitch application client id for the stream figures; empty: no figures",
         .envVar = "HALVORY_TWITCH_CLIENT_ID",
         .secret = true},
        {.name = "twitch_client_secret",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "Twitch application client secret for the stream figures",
         .envVar = "HALVORY_TWITCH_CLIENT_SECRET",
         .secret = true},
        {.name = "twitch_app_token",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "Twitch application bearer token of the stream-start follower lookup; empty: no lookup",
         .envVar = "HALVORY_TWITCH_APP_TOKEN",
         .secret = true},
        {.name = "stream_log_chat",
         .type = SettingType::Bool,
         .defaultValue = "false",
         .doc = "Writes every chat line the hub passes on to the log (for trying a connection)"},
        {.name = "stream_request_timeout_seconds",
         .type = SettingType::Int,
         .defaultValue = "10",
         .doc = "Seconds a YouTube, Kick or TikTok web request may take before it counts as failed",
         .minInt = 1,
         .maxInt = 120},
        {.name = "youtube_web_origin",
         .type = SettingType::String,
         .defaultValue = "https://www.youtube.com",
         .doc = "YouTube's web site (watch pages and the chat endpoint); its root is also the Referer",
         .nonEmpty = true},
        {.name = "youtube_api_origin",
         .type = SettingType::String,
         .defaultValue = "https://www.googleapis.com",
         .doc = "Host of the YouTube Data API (viewer and subscriber figures)",
         .nonEmpty = true},
        {.name = "youtube_api_key",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "YouTube Data API key; empty: no viewer or subscriber figures. Set, the chat is read "
                "through the official live chat endpoint while the day's quota lasts",
         .envVar = "HALVORY_YOUTUBE_API_KEY",
         .secret = true},
        {.name = "youtube_api_daily_quota",
         .type = SettingType::Int,
         .defaultValue = "10000",
         .doc = "Quota units a day the key may spend on the official live chat endpoint (5 a poll); "
                "past it the chat is read through the web client",
         .minInt = 0,
         .maxInt = 100000000},
        {.name = "kick_origin",
         .type = SettingType::String,
         .defaultValue = "https://kick.com",
         .doc = "Kick's site: its channel API, and the Referer and Origin of every Kick request",
         .nonEmpty = true},
        {
            .name = "kick_pusher_url",
            .type = SettingType::String,
            .defaultValue =
                "wss://ws-us2.pusher.com/app/32cbd69e4b950bf97679?protocol=7&client=js&version=8.4.0"
                "&flash=false",
            .doc = "Kick's push service (a Pusher WebSocket: its public application key and cluster); "
                   "empty: the chat is polled over HTTP",
        },
        {.name = "tiktok_bridge_url",
         .type = SettingType::String,
         .defaultValue = "ws://127.0.0.1:21213/",
         .doc = "WebSocket of the local TikTok LIVE event bridge; \"{uniqueId}\" in it is replaced by "
                "the account, else the account is added as ?uniqueId=",
         .nonEmpty = true},
        {.name = "tiktok_follower_service_host",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "Host of the TikTok follower-count service; empty: no follower lookups"},
        {.name = "tiktok_follower_service_site",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "Site root of the follower-count service, sent as its origin and referer"},

        // Stream play and the overlay
        {.name = "stream_explainer_seconds",
         .type = SettingType::Int,
         .defaultValue = "8",
         .doc = "The unattended mode's explainer closes by itself after this many seconds (or at the first "
                "chat line)",
         .minInt = 1,
         .maxInt = 600},
        {.name = "stream_extra_answers_ms",
         .type = SettingType::Int,
         .defaultValue = "3000",
         .doc = "How long after a level's first right chat answer further right answers still score",
         .minInt = 0,
         .maxInt = 600000},
        {.name = "stream_ignored_users",
         .type = SettingType::String,
         .defaultValue = "nightbot, streamelements",
         .doc = "Chat names never judged, case ignored, separated by commas; \"kick:name\" ignores a name "
                "on one platform only"},
        {.name = "stream_mod_commands",
         .type = SettingType::Bool,
         .defaultValue = "false",
         .doc = "Let the streamer and moderators use !skip, !hint and !reset session in chat"},
        {.name = "stream_answer_grace_ms",
         .type = SettingType::Int,
         .defaultValue = "0",
         .doc = "Stream delay: answers this long after a level changed still count for the level before",
         .minInt = 0,
         .maxInt = 60000},
        {.name = "stream_board_save_delay_ms",
         .type = SettingType::Int,
         .defaultValue = "1000",
         .doc =
             "The all-time chat board is written this long after a change (changes in between go together)",
         .minInt = 0,
         .maxInt = 60000},
        {.name = "afk_seconds_per_hint",
         .type = SettingType::Int,
         .defaultValue = "10",
         .doc = "Unattended mode: seconds between letter hints at the chat's average pace",
         .minInt = 1,
         .maxInt = 3600},

        // The streamer's overlay and health line
        {.name = "stream_health_line",
         .type = SettingType::Bool,
         .defaultValue = "true",
         .doc = "Show each streaming platform's health over the game screen while streaming (F3 toggles it)"},
        {.name = "overlay_port",
         .type = SettingType::Int,
         .defaultValue = "0",
         .doc = "Port of the overlay page for streaming software (http://127.0.0.1:PORT/); 0: off",
         .minInt = 0,
         .maxInt = 65535},
        {.name = "overlay_control_token",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "Token a local tool sends (Authorization: Bearer TOKEN) to drive the game through "
                "http://127.0.0.1:PORT/control/; empty: no control calls",
         .secret = true},

        // Hints and the internet clock
        {.name = "time_source_url",
         .type = SettingType::String,
         .defaultValue = "https://www.wikipedia.org/",
         .doc = "Address whose answers' \"date\" header is the internet clock of the hint refill; empty "
                "keeps it offline",
         .envVar = "HALVORY_TIME_SOURCE_URL"},

        // Reading and moving
        {.name = "ui_scale",
         .type = SettingType::Number,
         .defaultValue = "1",
         .doc = "Size of the interface's text, 0.75 to 2 (1: as designed)",
         .envVar = "HALVORY_UI_SCALE",
         .minNumber = 0.75,
         .maxNumber = 2},
        {.name = "reduce_motion",
         .type = SettingType::Bool,
         .defaultValue = "false",
         .doc =
             "true: no wobbling titles, no shine on the pictures, no punch on pressed buttons and no title "
             "toy",
         .envVar = "HALVORY_REDUCE_MOTION"},

        // The maker's online services
        {.name = "online_services",
         .type = SettingType::Bool,
         .defaultValue = "true",
         .doc = "false: nothing is sent to or asked of the maker's server (scores, reports, analytics)",
         .envVar = "HALVORY_ONLINE_SERVICES"},
        {.name = "privacy_notice",
         .type = SettingType::Bool,
         .defaultValue = "true",
         .doc = "false: the desktop's privacy notice is not shown on the first launch (kiosks, tests)",
         .envVar = "HALVORY_PRIVACY_NOTICE"},
        {.name = "analytics_url",
         .type = SettingType::String,
         .defaultValue = "",
         .doc = "Address of the usage analytics upload; empty: the maker's server, "
                "/databases/Analytics/SetAllAnalytics.php"},
        {.name = "product_tag",
         .type = SettingType::String,
         .defaultValue = "Halvory",
         .doc = "Product name the analytics upload carries",
         .nonEmpty = true},
        {.name = "on_screen_log",
         .type = SettingType::Bool,
         .defaultValue = "false",
         .doc = "Show the log in red at the top left of the screen (for development)"},

        // Speed and memory

    };
    return table;
}

// Uses the game's table; the other constructor takes any table and follows the same rules.
Settings::Settings() : Settings(GameTable()) {}

namespace {
// Not owned. Null means nobody has installed settings, and Active then answers with the defaults.
const Settings* activeSettings = nullptr;
}

// Lets code that is not handed a Settings object read one. It can be called before InstallActive,
// but a reference taken then stays on the defaults and does not follow a later install, so ask
// again rather than keep it.
const Settings& Settings::Active() {
    if (activeSettings)
        return *activeSettings;
    // Made on the first call that finds nothing installed. It holds the table's defaults alone: no
    // file, environment or flag is read for it.
    static const Settings defaults;
    return defaults;
}

// Keeps the bare pointer, so the object must outlive its time as the active one. Passing nullptr
// brings back the defaults, which is the step to take before destroying an installed object.
void Settings::InstallActive(const Settings* settings) {
    activeSettings = settings;
}

Settings::Settings(std::vector<SettingSpec> table) : table_(std::move(table)) {
    // Walks table_ and not the parameter, which has been moved from by now. Afterwards there is an
    // entry for each spec, and Describe counts on that. Secret defaults are made known to the log
    // here, before any source is read and anything about them could be logged.
    for (const SettingSpec& spec : table_) {
        values_[spec.name] = Entry{spec.defaultValue, Source::Default};
        if (spec.secret)
            Log::AddSecret(spec.defaultValue);
    }
}

// The order of the calls is the precedence: each accepted value replaces the one before. With
// frame_cap = 30 in the file and --frame-cap 120, the result is 120 from the flag. With
// --frame-cap 5000, above the limit of 1000, the flag is refused and 30 from the file stays. No
// bad input stops the load; it is logged and passed over.
Settings Settings::Load(const std::filesystem::path& file, const Flags& flags, const EnvLookup& env) {
    Settings settings;
    // An empty path means no file at all, so there is not even the notice about a missing one.
    // LoadFile's result is not needed here: after a parse error the values are still the defaults,
    // and the next sources apply as usual.
    if (!file.empty())
        settings.LoadFile(file);
    // A caller can pass its own lookup to replace the process environment; an empty one falls back
    // to std::getenv.
    if (env) {
        settings.ApplyEnvironment(env);
    } else {
        settings.ApplyEnvironment(
            [](const char* name) { return static_cast<const char*>(std::getenv(name)); });
    }
    settings.ApplyFlags(flags);
    return settings;
}

// Compares the text of the names exactly, case and underscores included. The result points into
// table_, so it lives no longer than this object; nullptr means an unknown name.
const SettingSpec* Settings::Find(std::string_view name) const {
    for (const SettingSpec& spec : table_) {
        if (name == spec.name)
            return &spec;
    }
    return nullptr;
}

// The gate for values from the file, the environment, flags and Set. It checks the text by the
// spec's type, rewrites it in normal form and stores it with its source. Any refusal returns
// before values_ is touched, so the earlier value and its source stay. `origin` only tells the log
// reader where the value came from.
bool Settings::Accept(const SettingSpec& spec, std::string_view value, Source source,
                      const std::string& origin) {
    // Logs the reason and returns false, so a check can end with "return reject(...)". A secret's
    // text is replaced by "(hidden)", because a refused value never reaches Log::AddSecret below
    // and would otherwise be printed in full.
    auto reject = [&](const std::string& why) {
        std::string shown = spec.secret ? std::string("(hidden)") : "\"" + Shown(value) + "\"";
        Log::Warning("settings: " + origin + ": " + spec.name + " = " + shown + " ignored: " + why);
        return false;
    };
    // A string without choices is stored exactly as given, with its case and spaces.
    std::string stored(value);
    switch (spec.type) {
        case SettingType::String:
            if (spec.choices) {
                // Choices ignore ASCII case: "Mobile" is stored as "mobile", so readers can
                // compare with the lower-case word. The choices in the table must be lower case
                // for this to match.
                stored = AsciiLower(value);
                if (!IsChoice(spec.choices, stored))
                    return reject(std::string("expected one of ") + spec.choices);
            }
            // Empty text is a real value for other strings, and several settings use it to switch
            // something off. The spec has to ask for this check where an empty value makes no
            // sense.
            if (spec.nonEmpty && stored.empty())
                return reject("must not be empty");
            break;
        case SettingType::Int: {
            std::optional<int32_t> parsed = ParseInt(value);
            if (!parsed)
                return reject("expected an integer");
            int number = *parsed;
            // A range counts only when the minimum is below the maximum; a spec with equal limits
            // takes any integer. Both ends are allowed: overlay_port accepts 0 and 65535 and
            // refuses 65536.
            if (spec.minInt < spec.maxInt && (number < spec.minInt || number > spec.maxInt)) {
                return reject("expected " + std::to_string(spec.minInt) + " to " +
                              std::to_string(spec.maxInt));
            }
            // Stored from the parsed number and not from the given text, so GetInt reads back the
            // very number that passed the check.
            stored = std::to_string(number);
            break;
        }
        case SettingType::Bool: {
            bool flag = false;
            if (!ParseBool(value, flag))
                return reject("expected true or false");
            // GetBool compares with "true" and nothing else, so "yes", "1" and "on" have to be
            // turned into that word here.
            stored = flag ? "true" : "false";
            break;
        }
        case SettingType::Number: {
            const std::optional<double> parsed = ParseDouble(value);
            // Finiteness is tested before the range because a NaN compares false with both limits
            // and would slip through the check below. For a setting without limits this is also
            // what stops infinity.
            if (!parsed || !std::isfinite(*parsed))
                return reject("expected a number");
            const double number = *parsed;
            // Works like the integer range: ui_scale accepts 0.75 and 2, and refuses 0.5 with
            // "expected 0.75 to 2".
            if (spec.minNumber < spec.maxNumber && (number < spec.minNumber || number > spec.maxNumber))
                return reject("expected " + FormatPlain(spec.minNumber) + " to " +
                              FormatPlain(spec.maxNumber));
            stored = FormatPlain(number);
            break;
        }
    }
    // Scrubbed from every log line (and so from every error report) from now on.
    if (spec.secret)
        Log::AddSecret(stored);
    // Replaces the text and the source together, so SourceOf and Describe name the source of the
    // value in use.
    values_[spec.name] = Entry{std::move(stored), source};
    return true;
}

// Changes one setting from code, with the same checks as the other sources. It replaces the value
// whatever source set it before; precedence comes from the order of calls in Load, not from
// comparing sources.
bool Settings::Set(std::string_view name, std::string_view value, Source source) {
    const SettingSpec* spec = Find(name);
    if (!spec) {
        Log::Warning("settings: unknown setting \"" + Shown(name) + "\" ignored");
        return false;
    }
    return Accept(*spec, value, source, SettingSourceName(source));
}

// Returns false only when the file cannot be parsed. A missing file is a normal start and counts
// as success, and so does a file with some unknown or refused entries, which are skipped one by
// one.
bool Settings::LoadFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The overload with an error code reports trouble as false instead of throwing, so an
    // unreachable path is treated like a missing file.
    if (!std::filesystem::exists(file, ec)) {
        Log::Info("settings: no settings file at " + file.string() + "; using defaults");
        return true;
    }
    toml::table root;
    // The whole file is parsed before any value is applied, so a syntax error on the last line
    // leaves no half-applied settings.
    try {
        root = toml::parse_file(file.string());
    } catch (const toml::parse_error& error) {
        // The parser's own description may quote the file's text, secrets included.
        const auto& where = error.source().begin;
        Log::Error("settings: " + file.string() + " is not valid TOML (line " + std::to_string(where.line) +
                   ", column " + std::to_string(where.column) + "); using defaults");
        return false;
    }
    const std::string origin = file.string();
    // Looks at top-level keys only. A [section] arrives as one key holding a table; its header is
    // looked up like a setting name, and the keys inside are not read. Keys use the table's
    // spelling with underscores.
    for (auto&& [key, node] : root) {
        std::string_view name = key.str();
        const SettingSpec* spec = Find(name);
        if (!spec) {
            Log::Warning("settings: " + origin + ": unknown setting \"" + Shown(name) + "\" ignored");
            continue;
        }
        std::string text;
        bool typed = false;
        // The TOML type must fit the spec, and the value then becomes text so that Accept can
        // treat it like a flag's. Hence frame_cap = "60" with quotes is refused here, while
        // --frame-cap 60, which is text anyway, is fine.
        switch (spec->type) {
            case SettingType::String:
                if (auto* s = node.as_string()) {
                    text = s->get();
                    typed = true;
                }
                break;
            case SettingType::Int:
                if (auto* i = node.as_integer()) {
                    // Kept in 64 bits and passed on as text, so a number too big for an int is
                    // judged by Accept and not cut down to a wrong but valid one here.
                    int64_t v = i->get();
                    text = std::to_string(v);
                    typed = true;
                }
                break;
            case SettingType::Bool:
                if (auto* b = node.as_boolean()) {
                    text = b->get() ? "true" : "false";
                    typed = true;
                }
                break;
            case SettingType::Number:
                if (auto* f = node.as_floating_point()) {
                    text = FormatPlain(f->get());
                    typed = true;
                } else if (auto* i = node.as_integer()) {
                    // TOML reads ui_scale = 1 as an integer and 1.0 as a float. Both are meant as
                    // numbers, so the integer form is taken too.
                    text = std::to_string(i->get());
                    typed = true;
                }
                break;
        }
        if (!typed) {
            // Names the setting and the type it wants but not the value, which may belong to a
            // secret.
            Log::Warning("settings: " + origin + ": " + spec->name + " should be " + TypeName(spec->type) +
                         "; ignored");
            continue;
        }
        // The result is ignored on purpose: Accept has logged a refusal, and the remaining keys
        // still deserve their turn.
        Accept(*spec, text, Source::File, origin);
    }
    return true;
}

// Walks the table and not the environment, so only variables named by a spec are looked at and no
// stray variable causes a warning.
void Settings::ApplyEnvironment(const EnvLookup& env) {
    for (const SettingSpec& spec : table_) {
        if (!spec.envVar)
            continue;
        const char* value = env(spec.envVar);
        // A variable that is set but empty counts as not set, so a blank export in a script does
        // not wipe the file's value. It also means the environment cannot empty a setting; the
        // file can, where the spec allows it.
        if (!value || value[0] == '\0')
            continue;
        Accept(spec, value, Source::Environment, std::string("environment ") + spec.envVar);
    }
}

// Takes names with or without the leading dashes, and with '-' or '_' between words: --frame-cap,
// frame-cap and frame_cap all reach the same setting. If one setting comes up more than once, the
// last accepted value wins.
void Settings::ApplyFlags(const Flags& flags) {
    for (const auto& [rawName, value] : flags) {
        std::string name = rawName;
        // Must come before the dashes are swapped: "--frame-cap" would turn into "__frame_cap",
        // the prefix would no longer match and the name would not be found. rfind with position 0
        // tests the start of the text only.
        if (name.rfind("--", 0) == 0)
            name = name.substr(2);
        for (char& c : name) {
            if (c == '-')
                c = '_';
        }
        const SettingSpec* spec = Find(name);
        if (!spec) {
            // Shows the name as typed, not the rewritten one, and leaves the value out, since a
            // mistyped name could belong to a secret.
            Log::Warning("settings: unknown flag \"" + Shown(rawName) + "\" ignored");
            continue;
        }
        // A command line is visible to every user of the machine.
        if (spec->secret) {
            Log::Warning("settings: flag " + FlagName(spec->name) +
                         " ignored: secrets are read only from the " + "settings file or the environment");
            continue;
        }
        Accept(*spec, value, Source::Flag, "flag " + FlagName(spec->name));
    }
}

// The shared first step of the typed getters. An unknown name or a wrong type is a mistake in the
// calling code and not in the user's input, so it is logged as an error; the getter then returns
// its empty value. GetInt("ui_scale") therefore logs and gives 0, not 1.
const Settings::Entry* Settings::Lookup(std::string_view name, SettingType type) const {
    const SettingSpec* spec = Find(name);
    if (!spec) {
        Log::Error("settings: no setting named \"" + Shown(name) + "\"");
        return nullptr;
    }
    if (spec->type != type) {
        Log::Error(std::string("settings: ") + spec->name + " is not " + TypeName(type));
        return nullptr;
    }
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

std::string Settings::GetString(std::string_view name) const {
    const Entry* entry = Lookup(name, SettingType::String);
    return entry ? entry->value : std::string();
}

// Parses the stored text at each call. Accept wrote it from a parsed integer, so the fallback to 0
// matters only for a failed Lookup or a table default that is not an integer.
int Settings::GetInt(std::string_view name) const {
    const Entry* entry = Lookup(name, SettingType::Int);
    return entry ? ParseInt(entry->value).value_or(0) : 0;
}

// Any stored text other than "true" reads as false, which is why a Bool default in the table must
// be spelled exactly so.
bool Settings::GetBool(std::string_view name) const {
    const Entry* entry = Lookup(name, SettingType::Bool);
    return entry && entry->value == "true";
}

double Settings::GetNumber(std::string_view name) const {
    const Entry* entry = Lookup(name, SettingType::Number);
    const std::optional<double> value = entry ? ParseDouble(entry->value) : std::nullopt;
    return value.value_or(0.0);
}

// Unlike the typed getters, an unknown name is not logged here and looks the same as a setting
// left at its default.
Settings::Source Settings::SourceOf(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? Source::Default : it->second.source;
}

// One line per setting in table order, such as "frame_cap = 60 (default)". The text goes to the
// log, so secrets must not be written out here.
std::string Settings::Describe() const {
    std::string text;
    for (const SettingSpec& spec : table_) {
        // at() would throw for a missing entry, but the constructor made one for each spec in
        // table_ and nothing here removes any.
        const Entry& entry = values_.at(spec.name);
        std::string shown;
        if (spec.secret) {
            // Tells whether a secret has a value without giving it away. One with a built-in
            // default reads "(set) (default)", so the source shows whether the user supplied it.
            shown = entry.value.empty() ? "(not set)" : "(set)";
        } else if (spec.type == SettingType::String) {
            shown = "\"" + Shown(entry.value) + "\"";
        } else {
            shown = entry.value;
        }
        text += std::string(spec.name) + " = " + shown + " (" + SettingSourceName(entry.source) + ")\n";
    }
    return text;
}

// Logs the values as they stand at the moment of the call, so call it once the sources have been
// applied. The last newline is dropped because the text goes out as a single log message.
void Settings::LogEffective() const {
    std::string text = Describe();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    Log::Info(">>> Settings:\n" + text);
}

// Writes a settings file in which each line is a comment, so using it unchanged sets nothing. The
// values are the table's defaults, not the ones in force, so a user's own settings do not end up
// in it.
std::string Settings::ExampleText() const {
    std::string text =
        "# Halvory settings. Put this file at $XDG_CONFIG_HOME/halvory/halvory.toml\n"
        "# (~/.config/halvory/halvory.toml) or pass --config FILE, and uncomment what you change.\n"
        "# Environment variables override this file; command-line flags override both.\n"
        "# Secrets are best given through their environment variable, not kept in a shared file.\n";
    for (const SettingSpec& spec : table_) {
        text += "\n# " + std::string(spec.doc) + ".\n# ";
        // Follows the rule in ApplyFlags, which refuses secrets: for those no flag is offered.
        text += spec.secret ? std::string("Secret, so no flag") : "Flag " + FlagName(spec.name);
        if (spec.envVar)
            text += std::string("; environment ") + spec.envVar;
        text += ".\n";
        std::string value;
        if (spec.secret) {
            value = TomlQuoted("<" + std::string(spec.name) + ">");
        } else if (spec.type == SettingType::String) {
            value = TomlQuoted(spec.defaultValue);
        } else {
            // Int, Bool and Number defaults are valid TOML without quotes, and LoadFile needs them
            // bare: a quoted "60" would be refused as the wrong type.
            value = spec.defaultValue;
        }
        text += "# " + std::string(spec.name) + " = " + value + "\n";
    }
    return text;
}

// Replaces the file if it exists, so a caller that wants to keep a user's edited settings must
// check first. Returns false, with an error in the log, when the text could not be written.
bool Settings::WriteExample(const std::filesystem::path& file) const {
    std::error_code ec;
    // A bare file name has no parent, and there is nothing to create. The error code is not looked
    // at, because a folder that could not be made shows up as a failed open just below.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::trunc);
    out << ExampleText();
    // Closing before the test pushes the buffered text out, so a full disk sets the stream's error
    // state in time. A failed open is caught by the same test, since writing to such a stream does
    // nothing and leaves it failed.
    out.close();
    if (!out) {
        Log::Error("settings: cannot write the example settings to " + file.string());
        return false;
    }
    return true;
}

}  // namespace halvory
