/*
 * Answers the questions about the running Windows by forwarding each call to utility::usystem,
 * through one stateless object that every caller shares.
 */
#include "downloader/app/program/application/windows_facts.h"

#include "utility/system/usystem_version.h"

namespace {

class SystemWindowsFacts final : public IWindowsFacts {
public:
    bool isVistaOrLater() const override { return utility::usystem::isVistaOrLater(); }
    bool is64BitSystem() const override { return utility::usystem::is64BitSystem(); }
};

}  // namespace

const IWindowsFacts& systemWindowsFacts()
{
    static const SystemWindowsFacts facts;
    return facts;
}
