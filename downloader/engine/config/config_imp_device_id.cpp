#include "downloader/engine/config/config_imp.h"

#include "utility/crypto/aes_utils.h"
#include "utility/strings/base64.h"
#include "utility/files/file_handle.h"
#include "utility/log/log.h"
#include "utility/crypto/mac_address.h"
#include "utility/system/named_mutex.h"
#include "utility/system/reg_key.h"
#include "utility/scoped_resource.h"
#include "utility/strings/ustring.h"
#include "utility/system/usystem_guid.h"
#include "utility/files/ufile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr char kOldIdValue[] = "pcid";
constexpr char kRecordValue[] = "pcidex";
constexpr wchar_t kSharedDataFileName[] = L"fennick_tarvel.data";
// The other programs write a few dozen bytes; anything past this is not an id.
constexpr std::uint32_t kSharedDataReadBytes = 128;
constexpr std::uint32_t kSharedDataMinBytes = 31;
constexpr std::size_t kMinValidIdChars = 30;
// The record carries copies of these id characters after the id itself.
constexpr std::size_t kCheckPositions[] = {6, 12, 20};
constexpr std::size_t kCheckChars = std::size(kCheckPositions);
constexpr std::size_t kRandomIdDigits = 32;
constexpr DWORD kLockRetryPauseMs = 10;

// Holds the shared-file lock: the lock is the named mutex's existence, so it
// is taken by creating the mutex (failing while someone else has it) and
// given back by closing the handle.
class SharedFileLock {
public:
    SharedFileLock(const std::wstring& name, DWORD waitMs)
    {
        const ULONGLONG deadline = ::GetTickCount64() + waitMs;
        for (;;) {
            mutex_ = utility::usystem::createNamedMutex(name, true, true);
            if (mutex_)
                return;
            if (::GetTickCount64() >= deadline)
                return;
            ::Sleep(kLockRetryPauseMs);
        }
    }

    bool held() const { return mutex_.valid(); }

private:
    utility::ScopedHandle mutex_;
};

bool isValidRecord(const std::string& record)
{
    if (record.size() <= kMinValidIdChars)
        return false;
    const std::size_t checkStart = record.size() - kCheckChars;
    for (std::size_t i = 0; i < kCheckChars; ++i) {
        if (record[checkStart + i] != record[kCheckPositions[i]])
            return false;
    }
    return true;
}

std::string randomDigits()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::string digits;
    for (std::size_t i = 0; i < kRandomIdDigits; ++i)
        digits += static_cast<char>('0' + std::rand() % 10);
    return digits;
}

}  // namespace

bool ConfigImp::isValidPCID(const std::string& id)
{
    const auto blanks = static_cast<std::size_t>(std::count(id.begin(), id.end(), ' '));
    return id.size() - blanks >= kMinValidIdChars;
}

std::string ConfigImp::getPCIDOld()
{
    utility::RegKey key;
    // Registry functions return their error instead of setting the thread's.
    const long opened = key.RegRegOpen(HKEY_CURRENT_USER, deviceId_.registryKey, KEY_READ | KEY_WOW64_64KEY);
    if (opened != ERROR_SUCCESS) {
        WRITE_LOG(L"read rcmac from  user reg error %d", static_cast<int>(opened));
    } else {
        std::string stored;
        if (key.RegRead(kOldIdValue, stored) == ERROR_SUCCESS && !stored.empty() && isValidPCID(stored))
            return stored;
    }
    key.RegClose();

    const std::wstring shared = readSharedDataFile();
    if (!shared.empty())
        return utility::ustring::wideToAnsi(shared);
    return freshId();
}

std::wstring ConfigImp::readSharedDataFile() const
{
    std::wstring path = deviceId_.dataFile;
    if (path.empty()) {
        const std::wstring folder = utility::ufile::getAppDataDirWithSlash();
        if (folder.empty())
            return {};
        path = folder + kSharedDataFileName;
    }

    SharedFileLock lock(deviceId_.lockName, deviceId_.lockWaitMs);
    if (!lock.held()) {
        WRITE_LOG(L"shared data lock not taken in %u ms", static_cast<unsigned>(deviceId_.lockWaitMs));
        return {};
    }
    utility::ufile::FileHandle file;
    if (!file.openRead(path))
        return {};
    char bytes[kSharedDataReadBytes];
    const std::uint32_t read = file.read(bytes, sizeof(bytes));
    if (read < kSharedDataMinBytes)
        return {};
    // UTF-16 as the other programs wrote it; a byte-order mark stays part of
    // the text, an odd last byte is dropped.
    std::wstring text(read / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes, text.size() * sizeof(wchar_t));
    if (!isValidPCID(utility::ustring::wideToAnsi(text)))
        return {};
    return text;
}

std::string ConfigImp::freshId() const
{
    std::wstring candidate;
    if (deviceId_.adaptersId) {
        candidate = utility::ustring::ansiToWide(deviceId_.adaptersId());
    } else {
        std::string adapters;
        utility::computeMacAddressId(adapters);
        candidate = utility::ustring::ansiToWide(adapters);
    }
    if (candidate.empty())
        candidate = deviceId_.newGuid ? deviceId_.newGuid() : utility::usystem::createGuidString();
    const std::string id = utility::ustring::wideToAnsi(candidate);
    return isValidPCID(id) ? id : randomDigits();
}

std::wstring ConfigImp::getPCIDNew()
{
    if (!pcidNew_.empty())
        return pcidNew_;

    std::string id;
    {
        utility::RegKey key;
        const long opened =
            key.RegRegOpen(HKEY_CURRENT_USER, deviceId_.registryKey, KEY_READ | KEY_WOW64_64KEY);
        if (opened != ERROR_SUCCESS) {
            WRITE_LOG(L"read pcmac from  user reg error %d", static_cast<int>(opened));
        } else {
            std::string stored;
            if (key.RegRead(kRecordValue, stored) == ERROR_SUCCESS && !stored.empty())
                id = idFromStoredRecord(stored);
        }
    }
    if (!id.empty()) {
        pcidNew_ = utility::ustring::ansiToWide(id);
        return pcidNew_;
    }

    id = getPCIDOld();
    pcidNew_ = utility::ustring::ansiToWide(id);
    storeRecord(id);
    return pcidNew_;
}

std::string ConfigImp::idFromStoredRecord(const std::string& base64Record) const
{
    const std::string cipher = utility::usystem::base64Decode(base64Record);
    std::string record;
    // A record that does not decrypt cleanly is not read at all: after a
    // padding fault the bytes are garbage, whatever their shape.
    if (utility::AESUtils::aes_decrypt(cipher.data(), cipher.size(), record) != 0 || !isValidRecord(record))
        return {};
    record.resize(record.size() - kCheckChars);
    return record;
}

void ConfigImp::storeRecord(const std::string& id) const
{
    // Every valid id is long enough to hold the check positions.
    if (!isValidPCID(id))
        return;
    std::string record = id;
    for (std::size_t position : kCheckPositions)
        record += id[position];
    std::string cipher;
    if (utility::AESUtils::aes_encrypt(record.data(), record.size(), cipher) != 1)
        return;
    utility::RegKey key;
    if (key.RegCreate(HKEY_CURRENT_USER, deviceId_.registryKey) == ERROR_SUCCESS)
        key.RegWrite(kRecordValue, utility::usystem::base64Encode(cipher.data(), cipher.size()));
}
