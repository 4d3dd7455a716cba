/*
 * Each operation makes at most one registry call on the key that key_ owns and hands the error
 * code straight back, so callers compare it with ERROR_SUCCESS rather than ask for the last error.
 * An open or create must succeed before a read, write or close; otherwise those three return
 * kNoKeyOpen without touching the registry. Names and values go to the ANSI functions as they are,
 * and text is widened only for the log.
 */
#include "utility/system/reg_key.h"

#include "utility/log/log.h"
#include "utility/strings/ustring.h"

#include <cstring>

namespace utility {

// The registry functions return their error code and leave the thread's last
// error alone, so the logged "lastError" is the returned code.

long RegKey::RegRegOpen(HKEY root, const std::string& path, REGSAM access)
{
    const LONG result = ::RegOpenKeyExA(root, path.c_str(), 0, access, key_.put());
    if (result != ERROR_SUCCESS) {
        key_.reset();
        WRITE_LOG(L"open reg = %s, lastError = %d", ustring::ansiToWide(path).c_str(), static_cast<int>(result));
    }
    return result;
}

long RegKey::RegCreate(HKEY root, const std::string& path)
{
    char emptyClass[] = "";
    const LONG result = ::RegCreateKeyExA(root, path.c_str(), 0, emptyClass, REG_OPTION_NON_VOLATILE,
                                          KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, key_.put(),
                                          nullptr);
    if (result != ERROR_SUCCESS) {
        key_.reset();
        WRITE_LOG(L"create reg  lastError = %d", static_cast<int>(result));
    }
    return result;
}

long RegKey::RegRead(const std::string& name, std::string& value)
{
    if (!key_) {
        WRITE_LOG(L"m_hKey is null, query reg = %s", ustring::ansiToWide(name).c_str());
        return kNoKeyOpen;
    }
    char buffer[kMaxValueBytes] = {};
    // size carries the buffer's capacity into the call and the stored byte count out of it, so the
    // search for a terminator looks only at bytes that were read.
    DWORD size = sizeof(buffer);
    const LONG result =
        ::RegQueryValueExA(key_.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    if (result != ERROR_SUCCESS) {
        WRITE_LOG(L"read reg lastError = %d", static_cast<int>(result));
        return result;
    }
    // A value stored without its terminator ends at the returned byte count.
    const void* terminator = std::memchr(buffer, '\0', size);
    // The three bytes of "ab" with its NUL give length 2, and so do the two bytes of "ab" stored
    // without one.
    const std::size_t length =
        terminator ? static_cast<std::size_t>(static_cast<const char*>(terminator) - buffer) : size;
    value.assign(buffer, length);
    return result;
}

long RegKey::RegWrite(const std::string& name, const std::string& value)
{
    if (!key_) {
        WRITE_LOG(L"m_hKey is null, query reg = %s", ustring::ansiToWide(name).c_str());
        return kNoKeyOpen;
    }
    // The byte count includes the terminator: "abc" is stored as 4 bytes, an empty value as 1.
    const LONG result = ::RegSetValueExA(key_.get(), name.c_str(), 0, REG_SZ,
                                         reinterpret_cast<const BYTE*>(value.c_str()),
                                         static_cast<DWORD>(value.size() + 1));
    if (result != ERROR_SUCCESS) {
        WRITE_LOG(L"write reg 1 lastError = %d", static_cast<int>(result));
    }
    return result;
}

long RegKey::RegClose()
{
    if (!key_) {
        return kNoKeyOpen;
    }
    // Ownership is given up before the close, so the destructor cannot close the handle again and
    // a second RegClose returns kNoKeyOpen.
    return ::RegCloseKey(key_.release());
}

}  // namespace utility
