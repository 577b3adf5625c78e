#pragma once
#include "report/ReportModel.h"
#include <QString>
#include <compare>
#include <optional>
#include <vector>

// A place in a flowing text: a paragraph and a character offset into its text
// (the runs' texts joined).
struct FlowPos {
    int paragraph = 0;
    int offset = 0;
    auto operator<=>(const FlowPos &) const = default;
};

// Editing a flowing text as a writer does: typing, deleting, styling words,
// inserting variables. A [bracket] is never cut: a place inside one moves to
// its edge, so typing cannot break a variable, and a deletion or a look that
// touches one takes it whole. Runs of one look are joined after each edit.
namespace FlowEditing {

enum class Look { Bold, Italic, Underline };

QString paragraphText(const FlowParagraph &p);
int paragraphLength(const FlowParagraph &p);
// A run that is one [variable] and nothing else: shown as a chip.
bool isVariableRun(const FlowRun &run);
// Empty runs go, each [bracket] inside a longer run becomes a run of its own (a
// chip, as if inserted from the variables), and neighbours of one look join.
void normalize(FlowParagraph &p);
// The [bracket] spans of a paragraph's text, as [start, end) pairs.
std::vector<std::pair<int, int>> bracketSpans(const FlowParagraph &p);
// The place moved out of a bracket: to its end (toEnd) or its start.
FlowPos outsideBracket(const FlowText &flow, FlowPos at, bool toEnd);
// The end of the text.
FlowPos endOf(const FlowText &flow);

// Types `text` at `at` (a line feed starts a new paragraph) in the look of the
// character before; returns the place after it.
FlowPos insertText(FlowText &flow, FlowPos at, const QString &text);
// Inserts [name] as a run of its own; returns the place after it.
FlowPos insertVariable(FlowText &flow, FlowPos at, const QString &name);
// Inserts paragraphs (pasted ones): the first joins the paragraph at `at`, the
// last takes the rest of it; returns the place after them.
FlowPos insertParagraphs(FlowText &flow, FlowPos at, std::vector<FlowParagraph> paragraphs);
// Removes [from, to), joining the paragraphs at its ends; a range from a
// paragraph's start takes whole paragraphs, the one it ends in keeping its layout.
void remove(FlowText &flow, FlowPos from, FlowPos to);
void setLook(FlowText &flow, FlowPos from, FlowPos to, Look look, bool on);
// Sets the size (points; 0: the flowing text's) of the words in [from, to).
void setSize(FlowText &flow, FlowPos from, FlowPos to, double size);
// The look of the character before `at` (of the first one at a paragraph's start).
FlowRun lookOf(const FlowText &flow, FlowPos at);
// True when every character of [from, to) has the look (for an empty range: the character before).
bool hasLook(const FlowText &flow, FlowPos from, FlowPos to, Look look);

// A text box as a flowing text of the same words where they print (each line a
// paragraph aligned as the box, every run in the box's look, each [variable] a
// chip), so that single words can take looks of their own. Nothing for a box
// whose frame, fill or display format a flowing text does not print.
std::optional<FlowText> flowFromTextBox(const TextBox &box, const PageSetup &page);
// The place of a character offset into a text whose lines are paragraphs.
FlowPos placeInLines(const QString &text, int offset);

// Plain text as paragraphs, one for each line.
std::vector<FlowParagraph> paragraphsFromPlainText(const QString &text);

} // namespace FlowEditing
