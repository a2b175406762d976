// The category dictionary on Berkeley DB's object interface.
#include "CategoryDictionary.h"

#include <db_cxx.h>

#include <cstdlib>
#include <exception>
#include <mutex>

#include "platform/download.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/data_folder.h"
#include "platform/shell.h"

namespace CategoryDictionary {
namespace {

std::mutex g_folderLock;
std::string g_folder;  // empty until first use or a test sets one

// The server address is read into a buffer of 256 units, as the configuration always allowed.
constexpr size_t kServerCapacity = 256;

std::string DatabasePath() { return plat::fs::Join(Folder(), "cates.db"); }

// Database errors are handled by the caller through the exception; the library must not print.
void QuietErrors(const DbEnv*, const char*, const char*) {}

std::string KeyBytes(const std::u16string& key) {
    std::string bytes;
    bytes.reserve(key.size() * 2);
    for (char16_t unit : key) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// A stray last byte reads as if zero bytes followed the value: the low byte of one more unit.
std::u16string TextOfValue(const unsigned char* bytes, size_t size) {
    std::u16string text;
    text.reserve((size + 1) / 2);
    for (size_t i = 0; i < size; i += 2) {
        const unsigned high = i + 1 < size ? bytes[i + 1] : 0;
        char16_t unit = static_cast<char16_t>(bytes[i] | (high << 8));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

}  // namespace

std::string Folder() {
    std::lock_guard<std::mutex> lock(g_folderLock);
    if (g_folder.empty()) g_folder = plat::fs::Join(plat::shell::DataFolder(), "dict");
    return g_folder;
}

void SetFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_folderLock);
    g_folder = folder;
}

bool Refresh() {
    std::string server;
    plat::profile::GetString(plat::fs::Join(Folder(), "config.ini"), "common", "dbip", "", server,
                             kServerCapacity);
    if (server.empty()) return false;
    // The server's path really has these doubled slashes.
    const std::string address = "http://" + server + "//upload//kalioDb//cates.db";
    return plat::download::ToFile(address, DatabasePath()) == 0;
}

int Open(Db*& handle) {
    Close(handle);
    Db* db = nullptr;
    try {
        db = new Db(nullptr, 0);
        db->set_errcall(QuietErrors);
        db->open(nullptr, plat::fs::ToNative(DatabasePath()).c_str(), nullptr, DB_BTREE, DB_CREATE, 0);
        handle = db;
        return 1;
    } catch (const DbException&) {
    } catch (const std::exception&) {
    }
    // A handle whose open failed must still be closed to release it.
    Close(db);
    return 0;
}

std::u16string Lookup(Db* handle, const std::u16string& key) {
    if (!handle) return std::u16string();
    std::string keyBytes = KeyBytes(key);
    Dbt keyRecord(keyBytes.data(), static_cast<u_int32_t>(keyBytes.size()));
    // The library allocates the value at its full size, so a long keyword list is read whole.
    Dbt dataRecord;
    dataRecord.set_flags(DB_DBT_MALLOC);
    std::u16string value;
    try {
        if (handle->get(nullptr, &keyRecord, &dataRecord, 0) == 0 && dataRecord.get_data())
            value = TextOfValue(static_cast<const unsigned char*>(dataRecord.get_data()),
                                dataRecord.get_size());
    } catch (const DbException&) {
        value.clear();
    } catch (const std::exception&) {
        value.clear();
    }
    std::free(dataRecord.get_data());
    return value;
}

void Close(Db*& handle) {
    if (!handle) return;
    try {
        handle->close(0);
    } catch (const DbException&) {
    } catch (const std::exception&) {
    }
    // After close the object holds nothing but must still be freed.
    delete handle;
    handle = nullptr;
}

}  // namespace CategoryDictionary
