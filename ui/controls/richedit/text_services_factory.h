#pragma once

#include <windows.h>
#include <richedit.h>
#include <textserv.h>

namespace SkinUI {

// Makes windowless text services for a host (the signature of the platform's
// CreateTextServices).
using TextServicesFactory = HRESULT(WINAPI*)(IUnknown* outer, ITextHost* host, IUnknown** services);

// The platform's CreateTextServices from msftedit.dll, loaded on first use
// and kept for the life of the process (text services may outlive any one
// host); null when the library or the function is missing.
TextServicesFactory PlatformTextServicesFactory();

// The factory the text hosts use; the platform's unless replaced.
TextServicesFactory CurrentTextServicesFactory();

// Replaces the factory (null restores the platform's) and answers the
// previous one. Lets a test stand in for a platform without text services.
TextServicesFactory ReplaceTextServicesFactory(TextServicesFactory factory);

}  // namespace SkinUI
