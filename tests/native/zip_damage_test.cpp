// Damaged archives: faults in headers and data give their status code, and
// no cut or altered archive crashes the reader or writes outside the base.
#include "tests/native/zip_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace ziptest;

// The local header has 30 fixed bytes, with name length at 26 and extra length at 28, both
// little-endian. For an 8-byte name and no extra field, data starts at local + 38.
std::size_t DataStart(const std::string& bytes, std::size_t local) {
    const auto n = static_cast<std::uint8_t>(bytes[local + 26]) | (static_cast<std::uint8_t>(bytes[local + 27]) << 8);
    const auto x = static_cast<std::uint8_t>(bytes[local + 28]) | (static_cast<std::uint8_t>(bytes[local + 29]) << 8);
    return local + 30 + static_cast<std::size_t>(n) + static_cast<std::size_t>(x);
}

// Each case damages one entry of a fixture, extracts that entry, and then reads the next entry's
// header.
TEST(ZipDamage, HeaderAndDataFaults) {
    using Mutate = std::function<void(std::string&, const HeaderPositions&)>;
    const struct {
        const char* what;
        const char* archive;
        const char* entry;
        int index;
        Mutate mutate;
        ZipResult result;
        // False when the damage stops the walk through the central directory at the damaged entry.
        bool walkGoesOn = true;  // later entries still reachable
    } cases[] = {
        {"stored byte changed (CRC-32)", "python.zip", "stored.txt", 0,
         [](std::string& b, const HeaderPositions& h) { b[DataStart(b, h.local) + 100] ^= 1; },
         ZIPRES_INFLATE_FAILED},
        {"deflated data scrambled", "python.zip", "deflated.txt", 1,
         [](std::string& b, const HeaderPositions& h) {
             // Sixteen 0xff bytes inside the deflated data make the stream fail to inflate.
             b.replace(DataStart(b, h.local) + 40, 16, std::string(16, '\xff'));
         },
         ZIPRES_INFLATE_FAILED},
        {"stream ends before its announced size", "streamed.zip", "s0.txt", 0,
         [](std::string& b, const HeaderPositions& h) { Put32(b, h.central + 24, 41000); },
         ZIPRES_INFLATE_FAILED},
        {"compressed size cut short", "streamed.zip", "s0.txt", 0,
         [](std::string& b, const HeaderPositions& h) { Put32(b, h.central + 20, 100); },
         ZIPRES_INFLATE_FAILED},
        {"stored data shorter than announced", "streamed.zip", "s1.txt", 1,
         [](std::string& b, const HeaderPositions& h) {
             // Offset 20 of the central header is the compressed size; 10 fewer bytes make the
             // stored copy too short.
             Put32(b, h.central + 20, Get32(b, h.central + 20) - 10);
         },
         ZIPRES_INFLATE_FAILED},
        {"local signature", "python.zip", "deflated.txt", 1,
         [](std::string& b, const HeaderPositions& h) { b[h.local + 3] = 9; }, ZIPRES_BAD_ENTRY},
        {"local method differs", "python.zip", "deflated.txt", 1,
         [](std::string& b, const HeaderPositions& h) { Put16(b, h.local + 8, 0); }, ZIPRES_BAD_ENTRY},
        {"both methods unknown", "python.zip", "deflated.txt", 1,
         [](std::string& b, const HeaderPositions& h) {
             // Offset 8 of the local header and offset 10 of the central header both hold the
             // method.
             Put16(b, h.local + 8, 9);
             Put16(b, h.central + 10, 9);
         },
         ZIPRES_BAD_ENTRY},
        {"local name length differs", "python.zip", "deflated.txt", 1,
         [](std::string& b, const HeaderPositions& h) { Put16(b, h.local + 26, 11); }, ZIPRES_BAD_ENTRY},
        {"local CRC-32 differs", "python.zip", "deflated.txt", 1,
         [](std::string& b, const HeaderPositions& h) { b[h.local + 14] ^= 1; }, ZIPRES_BAD_ENTRY},
        {"local sizes differ", "python.zip", "deflated.txt", 1,
         [](std::string& b, const HeaderPositions& h) { b[h.local + 22] ^= 1; }, ZIPRES_BAD_ENTRY},
        {"local CRC-32 differs behind a descriptor", "streamed.zip", "s0.txt", 0,
         [](std::string& b, const HeaderPositions& h) { b[h.local + 14] ^= 1; }, ZIPRES_OK},
        {"local extra field past the end", "ut.zip", "ut1.txt", 0,
         [](std::string& b, const HeaderPositions& h) { Put16(b, h.local + 28, 0xFFFF); },
         ZIPRES_READ_FAILED},
        {"local header past the end", "ut.zip", "ut1.txt", 0,
         [](std::string& b, const HeaderPositions& h) { Put32(b, h.central + 42, 0xFFFFFF00); },
         ZIPRES_BAD_ENTRY},
        {"name past the end of the block", "ut.zip", "ut1.txt", 0,
         [](std::string& b, const HeaderPositions& h) { Put16(b, h.central + 28, 0xFFFF); },
         ZIPRES_BAD_ENTRY, false},
    };
    // Each case starts from a clean copy of its fixture.
    for (const auto& c : cases) {
        std::string bytes = Fixture(c.archive);
        const HeaderPositions h = FindHeaders(bytes, c.entry);
        ASSERT_NE(h.central, std::string::npos) << c.what;
        c.mutate(bytes, h);
        ZipMemoryArchive archive;
        ASSERT_TRUE(archive.Open(bytes)) << c.what;
        ZipSetBaseDir(archive.zip.get(), kBase);
        EXPECT_EQ(ZipExtractEntry(archive.zip.get(), c.index, Widen(c.entry)), c.result) << c.what;
        // A fault in one entry leaves the others readable.
        ZipEntry e;
        // The entry after the damaged one is probed to see whether the walk continues past it.
        EXPECT_EQ(ZipGetEntry(archive.zip.get(), c.index + 1, &e),
                  c.walkGoesOn ? ZIPRES_OK : ZIPRES_BAD_ENTRY)
            << c.what;
    }
}

// Tries every prefix and every single-byte change of four fixtures. Each status must be a known
// code, a refused header must give the same code on extraction, and nothing may be created outside
// kBase.
TEST(ZipDamage, CutOrAlteredArchivesStayContained) {
    const ZipResult known[] = {ZIPRES_OK,          ZIPRES_OPEN_FAILED,  ZIPRES_WRITE_FAILED,
                               ZIPRES_BAD_ENTRY,   ZIPRES_READ_FAILED,  ZIPRES_BAD_PASSWORD,
                               ZIPRES_INFLATE_FAILED};
    const auto exercise = [&](const std::string& bytes, const std::string& what) {
        ZipMemoryArchive archive;
        // keepData false keeps only counts, so the thousands of runs do not keep the written data
        // in memory.
        archive.fs.keepData = false;
        if (!archive.Open(bytes))
            return;
        ZipSetBaseDir(archive.zip.get(), kBase);
        ZipEntry count;
        ZipGetEntry(archive.zip.get(), -1, &count);
        // Capped at 64 entries because damage can turn the count into a very large number.
        for (int i = 0; i < count.index && i < 64; ++i) {
            ZipEntry e;
            const ZipResult got = ZipGetEntry(archive.zip.get(), i, &e);
            // A refused header has no name, so "x" serves as the target.
            const ZipResult r = ZipExtractEntry(archive.zip.get(), i, got == ZIPRES_OK ? e.name : L"x");
            ASSERT_NE(std::find(std::begin(known), std::end(known), r), std::end(known)) << what;
            if (got != ZIPRES_OK)
                ASSERT_EQ(r, got) << what;
        }
        ASSERT_TRUE(AllCreatedUnder(archive.fs, kBase)) << what;
    };
    for (const char* name : {"ut.zip", "names.zip", "encrypted.zip", "infozip-streamed.zip"}) {
        const std::string bytes = Fixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        for (std::size_t len = 0; len < bytes.size(); ++len)
            exercise(bytes.substr(0, len), std::string(name) + " cut at " + std::to_string(len));
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            std::string altered = bytes;
            // (i * 37) | 1 is always odd, so every position really changes, at least in its lowest
            // bit.
            altered[i] = static_cast<char>(altered[i] ^ ((i * 37) | 1));
            exercise(altered, std::string(name) + " altered at " + std::to_string(i));
        }
    }
}

// The extraction never has a password; the reader can take one.
std::pair<int, std::string> ReadWithPassword(const std::string& bytes, int index, const char* password) {
    // Uses ZipReader directly, because only the reader accepts a password.
    ZipReader r(bytes.data(), bytes.size());
    if (r.Open() != RD_OK || r.GoToEntry(index) != RD_OK)
        return {RD_BAD_ARCHIVE, {}};
    int status = r.OpenEntryData(password);
    std::string out;
    char buf[1000];
    // A negative count ends the loop with that error. Zero bytes before the end become RD_IO_ERROR
    // so that the loop cannot spin forever.
    for (bool end = false; status == RD_OK && !end;) {
        const int n = r.ReadEntryData(buf, sizeof buf, end);
        if (n < 0)
            status = n;
        else if (n == 0 && !end)
            status = RD_IO_ERROR;
        else
            out.append(buf, static_cast<std::size_t>(n));
    }
    const int closed = r.CloseEntryData();
    // A reading error takes precedence; otherwise the result of CloseEntryData decides.
    return {status != RD_OK ? status : closed, out};
}

// Each entry that opens decrypts to the same 3000-byte text. No password, a wrong one or an empty
// one gives RD_BAD_PASSWORD.
TEST(ZipDamage, TraditionalEncryption) {
    const std::string plain = Fixture("encrypted.txt");
    const std::string python = Fixture("encrypted.zip");
    const std::string infozip = Fixture("infozip-password.zip");
    ASSERT_EQ(plain.size(), 3000u);
    const struct {
        const std::string& bytes;
        int index;
        const char* password;
        int status;
    } cases[] = {
        {python, 0, "secret", RD_OK},  // deflated
        {python, 1, "secret", RD_OK},  // stored
        {infozip, 0, "secret", RD_OK},  // check byte from the DOS time
        {python, 0, nullptr, RD_BAD_PASSWORD},
        {python, 0, "wrong", RD_BAD_PASSWORD},
        {python, 1, "", RD_BAD_PASSWORD},
    };
    for (const auto& c : cases) {
        const auto [status, data] = ReadWithPassword(c.bytes, c.index, c.password);
        EXPECT_EQ(status, c.status) << c.index << " " << (c.password ? c.password : "(none)");
        // The data is compared only when success was expected.
        if (c.status == RD_OK)
            EXPECT_TRUE(data == plain) << c.index;
    }
}

}  // namespace
