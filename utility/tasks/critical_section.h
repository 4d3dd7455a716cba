#pragma once

#include <windows.h>

// A Win32 critical section: the same thread may enter it again.
class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter();
    void leave();

private:
    friend class ConditionVariable;
    CRITICAL_SECTION section_;
};

// A Win32 condition variable waited on while holding a CriticalSection.
class ConditionVariable {
public:
    ConditionVariable();
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    // Leaves the section (entered once by the caller) while it waits and
    // enters it again before returning. Wakes may be spurious: wait in a loop
    // over the condition.
    void wait(CriticalSection& section);
    void wakeAll();

private:
    CONDITION_VARIABLE condition_;
};

// Holds a critical section for the lifetime of the lock.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection& section);
    ~CriticalSectionLock();
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* section_;
};
