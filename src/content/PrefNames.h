/*
 * Gathers preference keys as compile-time constants, so a misspelt member fails to compile instead
 * of silently reading an absent entry. A member's name and its text may differ, as with
 * totalUsedHints and "PistasUsadas"; only the text finds saved data. The constants carry no value
 * type or default: those are up to the code that reads them. Level ids serve as keys in the same
 * store, so a new text must not equal one.
 */
#pragma once

namespace halvory {

// Keys of the preferences store. Some code writes the key texts directly; both name the
// same entries, so these texts must never change.
struct PrefNames {
    static constexpr const char* publishedHighscore = "HighscorePublicada";
    static constexpr const char* totalUsedHints = "PistasUsadas";
    static constexpr const char* totalWatchedAds = "AnunciosTotalesVistos";
    static constexpr const char* totalPlayedDays = "diasJugados";
    static constexpr const char* totalPlaytime = "tiempoTotal";
    static constexpr const char* absolutePlayTime = "absolutePlayTime";
    static constexpr const char* currentHintsLeft = "currentHintsLeft";
    // Only a prefix: NuevoPack::ReductionKey takes the pack index alone, with no game mode.
    static constexpr const char* packReducedStars = "starsReqReductionForPack";  // + pack index
    static constexpr const char* keypadUses = "usosDeTeclado";
    // Read as an int with default 0; any other value skips the notice, and accepting stores 1.
    static constexpr const char* hasAcceptedPolicy = "PrivacyPolicy";
    static constexpr const char* hasSeenDesktopNotice = "DesktopPrivacyNotice";
    static constexpr const char* reportsDeclined = "ReportsDeclined";  // 1: the player turned the reports off
    static constexpr const char* isSounded = "isSounded";
    static constexpr const char* hasRatedGame = "HaRateadoJuego";
    static constexpr const char* hasCheckedSynopsis = "hasCheckedAnySynopsis";
    static constexpr const char* firstUsedCode = "primerCodigoUsado";
    static constexpr const char* nickname = "Nickname";
    // Holds a language name; while it is absent or empty, the privacy notice follows the system
    // language.
    static constexpr const char* currentLanguage = "idiomaGuardado";
    static constexpr const char* lastHintReceivedDT = "lastHintReceivedDateTime";
    static constexpr const char* strPendantOpened = "strPendantOpened";
    static constexpr const char* strPendantCompleted = "strPendantCompleted";
    static constexpr const char* strSentOpened = "strSentOpened";
    static constexpr const char* strSentCompleted = "strSentCompleted";
    static constexpr const char* strLevelsWhereUsedHints = "levelsWhereUsedHints";
    static constexpr const char* StreamSavedScoreValues = "StreamSavedScoreValues";
    static constexpr const char* StreamBoardPlatform = "StreamBoardPlatform";
    static constexpr const char* LastLoggedStreamUsername = "LastLoggedStreamUsername";
    static constexpr const char* LastTiktokConnection = "LastTiktokConnection";
    static constexpr const char* firstPlayedDay = "diaDeInicioNum";
    static constexpr const char* lastPlayedDay = "ultimoDiaJugado";
};

}  // namespace halvory
