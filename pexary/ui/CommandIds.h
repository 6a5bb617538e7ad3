#pragma once

// Command identifiers. The framework's own commands keep their usual numbers;
// the program's commands are numbered from 32771 in the order they were made.
enum CommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_FILE2 = 57617,
    ID_FILE_MRU_FILE3 = 57618,
    ID_FILE_MRU_FILE4 = 57619,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,

    ID_SELECT = 32771,
    ID_COPY_B_TO_C = 32774,
    ID_COPY_C_TO_B = 32775,
    ID_NEGATIVE = 32783,
    ID_BLACK_AND_WHITE = 32789,
    ID_FLOYD_STEINBERG = 32794,
    ID_ORDERED_DITHERING = 32798,
    ID_ZOOM = 32803,
    ID_BLUR = 32806,
    ID_SHARPNESS = 32809,
    ID_DELETE_R_CANAL = 32813,
    ID_DELETE_G_CANAL = 32815,
    ID_DELETE_B_CANAL = 32816,
    ID_THRESHOLD_DITHERING = 32825,
    ID_SPECIAL = 32830,
    ID_EMBOSS_1 = 32839,
    ID_EMBOSS_2 = 32842,
    ID_WATERCOLOR = 32847,
    ID_GAMMA_CORRECTION = 32852,
    ID_BRIGHTNESS = 32853,
    ID_CONTRAST = 32854,
    ID_MATRIX_EDGES = 32864,
    ID_ROBERTS_EDGES = 32865,
    ID_SOBEL_EDGES = 32866,
    ID_OPEN_CONFIG_FILE = 32879,
    ID_ABSORPTION = 32880,
    ID_EMISSION = 32881,
    ID_RUN = 32888,
    // Batch steps only; a file dropped onto the window is imported directly.
    ID_IMPORT_PICTURE = 32900,
    ID_EXPORT_PICTURE = 32901,
    // The selection released with the mouse or placed by a step, taken into
    // zone B; no menu item, button or key sends it.
    ID_TAKE_SELECTION = 32902,
};

// Number of entries of the recent-file list.
inline constexpr int kRecentFileCount = 4;
