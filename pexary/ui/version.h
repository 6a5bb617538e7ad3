#pragma once

// The version printed by --version and shown in the About box.
const char* programVersion();
