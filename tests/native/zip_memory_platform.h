// An in-memory file system for the archive extraction, shared by the native
// tests, the fuzzer and the benchmark. It behaves as Windows does where that
// matters to the extraction: a folder or file needs its parent folder, "/" and
// "\" are the same, an existing read-only file cannot be recreated. It records
// every folder and file created, in order. ZipMemoryArchive opens an archive
// over a block of bytes with such a file system to extract to.
#pragma once

#include "zip/zip_archive.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ZipMemoryPlatform : public ZipPlatform {
public:
    struct File {
        std::uint32_t attributes = 0;
        std::string data;
        std::uint64_t size = 0;
        bool timesSet = false;
        ZipFileTime creation, access, write;
    };

    std::wstring current = L"C:\\cwd";
    std::int64_t utcOffsetSeconds = 0;  // local time = UTC + this
    bool keepData = true;               // false: count bytes only
    bool failCreate = false;
    std::uint64_t writeLimit = UINT64_MAX;  // a file may not grow past this

    std::set<std::wstring> folders;
    std::map<std::wstring, File> files;
    std::vector<std::wstring> created;

    // Separators made "\", no trailing one.
    static std::wstring Key(std::wstring path) {
        for (wchar_t& c : path)
            if (c == L'/')
                c = L'\\';
        while (path.size() > 1 && path.back() == L'\\')
            path.pop_back();
        return path;
    }

    bool Exists(const std::wstring& path) override {
        const std::wstring k = Key(path);
        return IsRoot(k) || folders.count(k) || files.count(k);
    }

    void CreateFolder(const std::wstring& path) override {
        const std::wstring k = Key(path);
        if (IsRoot(k) || !ParentExists(k) || files.count(k) || folders.count(k))
            return;
        folders.insert(k);
        created.push_back(k);
    }

    std::unique_ptr<ZipOutputFile> CreateOutputFile(const std::wstring& path,
                                                    std::uint32_t attributes) override {
        const std::wstring k = Key(path);
        if (failCreate || k.empty() || IsRoot(k) || !ParentExists(k) || folders.count(k))
            return nullptr;
        auto it = files.find(k);
        if (it != files.end() && (it->second.attributes & kZipAttrReadOnly))
            return nullptr;
        File& f = files[k];
        f = File{};
        f.attributes = attributes;
        created.push_back(k);
        return std::make_unique<Output>(*this, f);
    }

    std::wstring CurrentFolder() override { return current; }

    ZipFileTime LocalToUtc(const ZipFileTime& local) override {
        return ZipFileTimeFromTicks(ZipTicks(local) - utcOffsetSeconds * 10000000);
    }

private:
    class Output : public ZipOutputFile {
    public:
        Output(ZipMemoryPlatform& owner, File& file) : m_owner(owner), m_file(file) {}
        bool Write(const void* data, std::size_t size) override {
            if (m_file.size + size > m_owner.writeLimit)
                return false;
            if (m_owner.keepData)
                m_file.data.append(static_cast<const char*>(data), size);
            m_file.size += size;
            return true;
        }
        void SetTimes(const ZipFileTime& c, const ZipFileTime& a, const ZipFileTime& w) override {
            m_file.timesSet = true;
            m_file.creation = c;
            m_file.access = a;
            m_file.write = w;
        }

    private:
        ZipMemoryPlatform& m_owner;
        File& m_file;
    };

    // "C:" or "\": always there.
    static bool IsRoot(const std::wstring& k) {
        return k == L"\\" || (k.size() == 2 && k[1] == L':');
    }
    bool ParentExists(const std::wstring& k) const {
        const std::size_t last = k.rfind(L'\\');
        if (last == std::wstring::npos)
            return true;  // relative to the current folder
        const std::wstring parent = last == 0 ? L"\\" : k.substr(0, last);
        return IsRoot(parent) || folders.count(parent) > 0;
    }
};

// An archive opened over a block of bytes, with the file system it extracts
// to. The bytes are not copied: they must outlive it, and a test may change
// them under the reader. Set fs up before Open.
struct ZipMemoryArchive {
    ZipMemoryPlatform fs;
    ZipResult status = 1;  // no code Open gives: shows whether it gave one
    ZipArchivePtr zip;

    ZipMemoryArchive() = default;
    // The archive holds fs by reference, so neither may move.
    ZipMemoryArchive(const ZipMemoryArchive&) = delete;
    ZipMemoryArchive& operator=(const ZipMemoryArchive&) = delete;

    bool Open(const std::string& bytes) {
        zip.reset(ZipOpenMemory(bytes.data(), bytes.size(), fs, &status));
        return zip != nullptr;
    }
};
