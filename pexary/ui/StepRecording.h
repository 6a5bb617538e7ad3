#pragma once

// How a command that passed the gate is written to the recorder's script:
// the record column of its row. The recorder itself only writes steps and
// knows no commands.

class CommandHost;
class ScriptRecorder;
struct CommandRow;

// The batch step as batch mode reads it, its argument taken from the run:
// the file, the switch's new state or the accepted numbers. What a row
// without a record function of its own does.
void recordByShape(ScriptRecorder& recorder, const CommandRow& row, CommandHost& host);
// Select mode alone changes no picture: the selection is written once the
// gate takes it (ID_TAKE_SELECTION, by its shape).
void recordNothing(ScriptRecorder& recorder, const CommandRow& row, CommandHost& host);
// A new document, written once anything else is: a batch run starts with one.
void recordNew(ScriptRecorder& recorder, const CommandRow& row, CommandHost& host);
// Save has no step of its own: it is Save As of the document's file.
void recordSaveAs(ScriptRecorder& recorder, const CommandRow& row, CommandHost& host);

// A picture that arrived, by any way: the first one becomes the script's
// argument, as Open or Import.
void recordOpened(ScriptRecorder& recorder, const CommandRow& row, CommandHost& host);
void recordImported(ScriptRecorder& recorder, const CommandRow& row, CommandHost& host);

// The command of row ran through the gate: writes its step by the row's
// record column, unless it changed nothing. The gate is the only caller:
// nothing else in the program writes to the recorder.
void recordCommand(ScriptRecorder& recorder, const CommandRow& row, CommandHost& host);
