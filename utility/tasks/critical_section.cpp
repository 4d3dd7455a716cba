/*
 * Thin wrappers over the Win32 lock and condition variable; the lock object enters in its
 * constructor and leaves in its destructor, so an early return also frees the section.
 */
#include "utility/tasks/critical_section.h"

CriticalSection::CriticalSection()
{
    ::InitializeCriticalSection(&section_);
}

CriticalSection::~CriticalSection()
{
    ::DeleteCriticalSection(&section_);
}

void CriticalSection::enter()
{
    ::EnterCriticalSection(&section_);
}

void CriticalSection::leave()
{
    ::LeaveCriticalSection(&section_);
}

CriticalSectionLock::CriticalSectionLock(CriticalSection& section) : section_(&section)
{
    section_->enter();
}

CriticalSectionLock::~CriticalSectionLock()
{
    section_->leave();
    section_ = nullptr;
}

ConditionVariable::ConditionVariable()
{
    ::InitializeConditionVariable(&condition_);
}

// The wait has no time-out: whoever changes the awaited condition must call wakeAll, or the waiter
// may sleep on.
void ConditionVariable::wait(CriticalSection& section)
{
    ::SleepConditionVariableCS(&condition_, &section.section_, INFINITE);
}

void ConditionVariable::wakeAll()
{
    ::WakeAllConditionVariable(&condition_);
}
