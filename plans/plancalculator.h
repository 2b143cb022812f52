#pragma once

#include <QString>

class PlanHost;

// The compute step: digit differences of the two reference draws, the next issue number and the
// four plan texts. Every value passes from one step to the next as the text of a work field.

// The last character of the decimal text of previous minus latest (numeric values of the texts).
// For two digits this is their absolute difference: "3","5" -> "2", "2","9" -> "7", "4","4" -> "0".
QString digitDifference(const QString &previous, const QString &latest);

// The last three characters of the decimal text of the tail's integer value plus one:
// "023" -> "24", "099" -> "100", "999" -> "000", "" -> "1". No wrap at the end of a day.
QString nextIssueNumber(const QString &issueTail);

// One plan step. Reads the selector field; unless it holds exactly one of "0" to "9" the step
// does nothing at all. Otherwise writes the plan text, headed by the next issue number field, into
// the plan box, then shows the success note if asked (modal: returns once the note is closed).
void writePlan(PlanHost &host,
               const QString &selectorField,
               const QString &planBox,
               const QString &pairWord,
               int planNumber,
               bool showSuccessNote);

// The compute handler: waits 1500 ms, then derives every work field from the latest draw, the
// previous draw and the issue tail and writes the four plan boxes. The note is shown once, after
// the 后二 plan 1 box is written and before the fifth-digit fields and the other boxes change.
void computePlans(PlanHost &host);
