#pragma once

// How a command that passed the gate is written to the recorder's script:
// the record column of its row's step. The recorder itself only writes steps
// and knows no commands.

enum class CommandResult;
class ScriptRecorder;
struct CommandContext;

// The step with its argument taken from the run: the file, the switch's new
// state or the remembered values. What a step without a record function of
// its own does.
void RecordByShape(ScriptRecorder& recorder, const CommandContext& context);
// Select mode alone changes no picture: the selection is written once made,
// by the selection command (RecordSelection).
void RecordNothing(ScriptRecorder& recorder, const CommandContext& context);
// A new document, written once anything else is: a batch run starts with one.
void RecordNew(ScriptRecorder& recorder, const CommandContext& context);

// The gate ran context's row with result: writes its step by the step's
// record column, unless it failed, changed nothing or has no step.
// A picture that arrived, by any way: the first one becomes the script's
// argument, as Open or Import.
void RecordOpened(ScriptRecorder& recorder, const CommandContext& context);
void RecordImported(ScriptRecorder& recorder, const CommandContext& context);
// The selection where it is now, made by the mouse or placed by the step.
void RecordSelection(ScriptRecorder& recorder, const CommandContext& context);

void RecordCommand(ScriptRecorder& recorder, const CommandContext& context, CommandResult result);
