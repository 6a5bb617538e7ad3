#pragma once

// Fixed texts of the program's resources.

// Application title (string 57344): the window title's suffix and the title
// of every message box.
inline constexpr const char* kAppTitle = "Pexary";
// Status bar text while no menu item or button is highlighted (string 57345).
inline constexpr const char* kIdleMessage = "Ready";

// Where the per-user settings live: organisation, then the application title.
inline constexpr const char* kSettingsKey = "Local AppWizard-Generated Applications";
inline constexpr const char* kRecentFileSection = "Recent File List";
// Entry names of the recent-file list: "File1" to "File4".
inline constexpr const char* kRecentFileEntry = "File%1";

// The open and save dialogs offer this one filter.
inline constexpr const char* kBmpFilter = "BMP files (*.bmp)";

// About box (dialog 100).
inline constexpr const char* kAboutCaption = "About Pexary";
inline constexpr const char* kAboutAuthorLine = "Three-zone image workbench";

// Status bar indicators of the lock keys.
inline constexpr const char* kIndicatorCaps = "CAP";
inline constexpr const char* kIndicatorNum = "NUM";
inline constexpr const char* kIndicatorScroll = "SCRL";
