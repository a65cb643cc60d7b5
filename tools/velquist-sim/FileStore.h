#pragma once

#include <map>
#include <optional>
#include <string>

#include "Packet.h"

// The files that one simulated terminal keeps, by the name or path the library uses for them.
class FileStore {
public:
    void Put(const std::string& name, Bytes content) { files_[name] = std::move(content); }
    const Bytes* Find(const std::string& name) const;
    bool Erase(const std::string& name) { return files_.erase(name) > 0; }

    // Reads a local file into the store; false when it cannot be read.
    bool Load(const std::string& name, const std::string& localPath);
    // Writes a stored file out; false when the name is unknown or the file cannot be written.
    bool Save(const std::string& name, const std::string& localPath) const;

private:
    std::map<std::string, Bytes> files_;
};
