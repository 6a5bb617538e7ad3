#pragma once

// Command identifiers of resource set 128. The framework's own commands keep
// the numbers the framework gives them; recent-file entries follow 57616.
namespace cmd {
inline constexpr int kFileNew = 57600;
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileMru1 = 57616;
inline constexpr int kFileMruLast = 57631;
inline constexpr int kAppExit = 57665;
inline constexpr int kAppAbout = 57664;
inline constexpr int kNextPane = 57680;
inline constexpr int kPrevPane = 57681;
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;

inline constexpr int kSaveImage = 32772;
inline constexpr int kDesaturate = 32776;
inline constexpr int kInvert = 32778;
inline constexpr int kCopyLeft = 32781;
inline constexpr int kCopyRight = 32783;
inline constexpr int kEmboss = 32785;
inline constexpr int kOrderedDithering = 32788;
inline constexpr int kFloydSteinberg = 32791;
inline constexpr int kDouble = 32798;
inline constexpr int kBlur = 32799;
inline constexpr int kWatercolor = 32803;
inline constexpr int kSharpen = 32806;
inline constexpr int kSelect = 32808;
inline constexpr int kSobel = 32813;
inline constexpr int kRoberts = 32814;
inline constexpr int kEnableAbsorption = 32816;
inline constexpr int kEnableEmission = 32817;
inline constexpr int kRenderVolume = 32818;
inline constexpr int kOpenConfiguration = 32826;
// Batch steps, dropped files and the mouse only: no menu item, key or button.
inline constexpr int kImportPicture = 32900;
inline constexpr int kExportPicture = 32901;
inline constexpr int kPlaceSelection = 32902;
} // namespace cmd
