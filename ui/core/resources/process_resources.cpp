/*
 * Holds the one shared UIProcessResources, constructed on the first call.
 */
#include "ui/core/resources/process_resources.h"

namespace SkinUI {

UIProcessResources& ProcessResources()
{
    static UIProcessResources resources;
    return resources;
}

}  // namespace SkinUI
