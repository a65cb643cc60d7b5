#include "FileStore.h"

#include <fstream>
#include <iterator>

const Bytes* FileStore::Find(const std::string& name) const {
    const auto it = files_.find(name);
    return it == files_.end() ? nullptr : &it->second;
}

bool FileStore::Load(const std::string& name, const std::string& localPath) {
    std::ifstream in(localPath, std::ios::binary);
    if (!in) {
        return false;
    }
    Bytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return false;
    }
    Put(name, std::move(content));
    return true;
}

bool FileStore::Save(const std::string& name, const std::string& localPath) const {
    const Bytes* content = Find(name);
    if (content == nullptr) {
        return false;
    }
    std::ofstream out(localPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content->data()),
              static_cast<std::streamsize>(content->size()));
    return static_cast<bool>(out.flush());
}
