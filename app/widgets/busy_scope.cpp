#include "widgets/busy_scope.h"

#include "widgets/progress_overlay.h"

BusyScope::BusyScope(BusyFlag& flag, const QString& status, std::function<void()> cancel) : m_on(flag.m_on)
{
    *m_on = true;
    if (!status.isEmpty()) {
        ProgressOverlay::show(status, std::move(cancel));
        m_overlay = true;
    }
}

BusyScope::~BusyScope()
{
    release();
}

void BusyScope::dismissOverlay()
{
    // A toast or error shown meanwhile is the outcome: it stays.
    if (m_overlay && ProgressOverlay::mode() == ProgressOverlay::Mode::Progress)
        ProgressOverlay::dismiss();
    m_overlay = false;
}

void BusyScope::release()
{
    dismissOverlay();
    if (m_on)
        *m_on = false;
    m_on.reset();
}
