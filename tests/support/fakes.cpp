#include "tests/support/fakes.h"

namespace support {

ui::MessageBoxes::Answer FakeMessageBoxes::show(Kind kind, const QString &text, const QString &title)
{
    const Call call{kind, text, title};
    calls.append(call);
    if (onShow)
        onShow(call);
    return answers.isEmpty() ? Answer::Ok : answers.takeFirst();
}

void FakeWaiter::wait(int milliseconds)
{
    waits.append(milliseconds);
    if (onWait)
        onWait(milliseconds);
}

bool FakeUrlOpener::open(const QString &link)
{
    links.append(link);
    return result;
}

} // namespace support
