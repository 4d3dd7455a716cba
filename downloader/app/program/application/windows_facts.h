#pragma once

// The two facts about the running Windows that decide which notices the
// application object shows. Wine answers them for the machine it emulates,
// so tests hand in other answers; systemWindowsFacts() asks the system.
class IWindowsFacts {
public:
    virtual ~IWindowsFacts() = default;
    virtual bool isVistaOrLater() const = 0;
    virtual bool is64BitSystem() const = 0;
};

const IWindowsFacts& systemWindowsFacts();
