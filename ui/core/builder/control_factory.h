#pragma once

namespace SkinUI {

class CControlUI;

// The element tag as the factory table writes it ("vbox" -> "VBox"), or null
// for a tag the table does not hold. Tags match ignoring case, except
// "GifAnim", which must be written exactly; only the table names of the tag's
// length are compared. Control creators use it to follow the same rules.
const wchar_t* CanonicalControlTag(const wchar_t* tag);

// A new control of the framework's own classes for a tag of the table
// (Control, Container, the layouts, ScrollBar), or null: the classes of the
// controls library join through CUIManager::AddControlCreator.
CControlUI* CreateCoreControl(const wchar_t* tag);

// The table, then the process's control creators in registration order.
CControlUI* CreateRegisteredControl(const wchar_t* tag);

}  // namespace SkinUI
