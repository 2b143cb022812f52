#pragma once

#include <QString>

// What the plan computation needs from its surroundings: the work fields, read and written by
// name, a pause, and the success note. The window serves it with its hidden edit boxes and
// real dialogs; a test serves it with a map and records.
class PlanHost
{
public:
    virtual ~PlanHost() = default;
    virtual QString fieldText(const QString &name) const = 0;
    virtual void setFieldText(const QString &name, const QString &text) = 0;
    virtual void wait(int milliseconds) = 0;
    // A modal note with an OK button only, no icon and no title of its own.
    virtual void showNote(const QString &text) = 0;
};
