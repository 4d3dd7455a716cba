#pragma once

#include <string>

// Stores a file in the maker's object storage: asks the API service for a
// temporary upload URL, then PUTs the file there.
class KQOSSUploadHelper {
public:
    // documentType and contentType describe the file ("zip",
    // "application/zip"), mac is the device id, type the service's document
    // kind (1 for error logs). On success objectName receives the stored
    // object's name; on failure it is left as it was.
    static bool uploadFile(const std::wstring& path, const std::wstring& documentType,
                           const std::wstring& contentType, const std::wstring& mac, int type,
                           std::wstring& objectName);
};
