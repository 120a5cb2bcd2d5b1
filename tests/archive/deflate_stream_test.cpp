// Zip entries read whole (libdeflate for deflated data, its CRC-32 for all):
// damaged and unusual deflate streams, written bit by bit, and stored entries
// with bad CRCs. Each must end as it did when minizip and zlib read every
// entry: ReadZipEntry and ReadZipEntryWithZlib agree, and the reader fails
// with the archive's text or hands out the recorded bytes.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/archive_reader.h"
#include "archive/zip_access.h"
#include "tests/archive/archive_fixtures.h"
#include "tests/archive/test_files.h"

namespace {

using fixtures::ZipItem;

const char kUnzipText[] = "Could not unzip file at the specified position from the archive !";

// Deflate's bits: fields least significant bit first, Huffman codes most
// significant bit first.
class Bits
{
public:
    Bits& Put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            m_acc |= (i < 32 ? (value >> i) & 1u : 0u) << m_n;  // zeros beyond 32 bits
            if (++m_n == 8)
                Flush();
        }
        return *this;
    }
    Bits& Code(uint32_t code, int len)
    {
        for (int i = len - 1; i >= 0; --i)
            Put((code >> i) & 1u, 1);
        return *this;
    }
    // Block header: the final flag and the type (0 stored, 1 fixed, 2 dynamic, 3 reserved).
    Bits& Block(bool final, uint32_t type) { return Put(final ? 1 : 0, 1).Put(type, 2); }
    // A literal or a length symbol in the fixed code.
    Bits& Fixed(uint32_t sym)
    {
        if (sym < 144)
            return Code(0x30 + sym, 8);
        if (sym < 256)
            return Code(0x190 + sym - 144, 9);
        if (sym < 280)
            return Code(sym - 256, 7);
        return Code(0xC0 + sym - 280, 8);
    }
    Bits& FixedText(const std::string& text)
    {
        for (unsigned char c : text)
            Fixed(c);
        return *this;
    }
    Bits& Distance(uint32_t code) { return Code(code, 5); }  // fixed distance code
    // A stored block (after its header bits): aligned, LEN, NLEN, bytes.
    Bits& Stored(const std::string& bytes, uint32_t nlenXor = 0)
    {
        if (m_n)
            Flush();
        uint32_t len = uint32_t(bytes.size());
        Put(len, 16).Put((~len & 0xFFFF) ^ nlenXor, 16);
        m_out += bytes;
        return *this;
    }
    std::string Done()
    {
        if (m_n)
            Flush();
        return m_out;
    }

private:
    void Flush()
    {
        m_out += char(m_acc);
        m_acc = 0;
        m_n = 0;
    }
    std::string m_out;
    uint32_t m_acc = 0;
    int m_n = 0;
};

const std::string kText = "Ostrevan4.1C entry data, read whole. ";

// A zip of one good entry, the entry under test and another good one.
std::string ZipAround(const ZipItem& item)
{
    ZipItem before;
    before.name = "before.txt";
    before.data = kText + kText;
    ZipItem after = before;
    after.name = "after.txt";
    after.deflate = false;
    return fixtures::Zip({before, item, after}).bytes;
}

ZipItem Deflated(const std::string& packed, const std::string& data)
{
    ZipItem it;
    it.name = "case.bin";
    it.data = data;
    it.deflate = true;
    it.givenPacked = true;
    it.packed = packed;
    return it;
}

struct Case
{
    const char* what;
    ZipItem item;
    bool reads;  // as it did through minizip and zlib
};

std::vector<Case> Cases()
{
    std::vector<Case> c;
    const std::string good = Bits().Block(true, 1).FixedText(kText).Fixed(256).Done();
    c.push_back({"a fixed block", Deflated(good, kText), true});
    c.push_back({"a stored block", Deflated(Bits().Block(true, 0).Stored(kText).Done(), kText), true});
    c.push_back({"zlib's own stream", Deflated(fixtures::RawDeflate(kText + kText), kText + kText), true});
    c.push_back({"bytes after the end of the stream", Deflated(good + "trailing junk", kText), true});

    // Truncated: the data ends before the recorded size is reached.
    c.push_back({"cut in the middle", Deflated(good.substr(0, good.size() / 2), kText), false});
    c.push_back({"no data at all", Deflated("", kText), false});
    c.push_back({"a stored block cut short",
                 Deflated(Bits().Block(true, 0).Stored(kText).Done().substr(0, 20), kText), false});

    // Over-long: the stream holds more than the recorded size.
    {
        std::string longer = Bits().Block(true, 1).FixedText(kText + "more").Fixed(256).Done();
        ZipItem it = Deflated(longer, kText + "more");
        it.uncompressedSizeField = int64_t(kText.size());  // CRC of all of it
        c.push_back({"over-long, CRC of the whole stream", it, false});
        it.crcField = fixtures::Crc32(kText);  // size and CRC agree on its first bytes
        c.push_back({"over-long, size and CRC of its first bytes", it, true});
    }
    // Short: the stream ends before the recorded size.
    {
        ZipItem it = Deflated(good, kText);
        it.uncompressedSizeField = int64_t(kText.size() + 1);
        c.push_back({"ends one byte early", it, false});
    }

    // Bad block types.
    c.push_back({"block type 3", Deflated(Bits().Block(true, 3).Put(0, 16).Done(), kText), false});
    c.push_back({"block type 3 after a first block",
                 Deflated(Bits().Block(false, 0).Stored(kText.substr(0, 10)).Block(true, 3).Put(0, 16).Done(),
                          kText),
                 false});
    c.push_back({"stored block with a wrong NLEN", Deflated(Bits().Block(true, 0).Stored(kText, 1).Done(), kText),
                 false});

    // Bad Huffman tables.
    // Four precode lengths of 1 bit: more codes than one bit can tell apart.
    c.push_back({"precode over-subscribed",
                 Deflated(Bits().Block(true, 2).Put(0, 5).Put(0, 5).Put(0, 4).Put(1, 3).Put(1, 3).Put(1, 3)
                              .Put(1, 3).Put(0, 32).Done(),
                          kText),
                 false});
    {
        // Precode: symbols 1 and 18, one bit each (code 0 and 1). Then three
        // literal/length symbols of length 1 (over-subscribed), the rest zero.
        Bits b;
        b.Block(true, 2).Put(0, 5).Put(0, 5).Put(18 - 4, 4);
        for (int i = 0; i < 18; ++i)  // order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1
            b.Put(i == 2 || i == 17 ? 1 : 0, 3);
        b.Code(0, 1).Code(0, 1).Code(0, 1);         // lengths of symbols 0, 1, 2: 1
        b.Code(1, 1).Put(138 - 11, 7).Code(1, 1).Put(117 - 11, 7);  // 138 + 117 zeros
        c.push_back({"literal/length code over-subscribed", Deflated(b.Put(0, 32).Done(), kText), false});
    }
    {
        // Literal/length code of 'O' and 's' only, one bit each: no end-of-block code.
        Bits b;
        b.Block(true, 2).Put(0, 5).Put(0, 5).Put(18 - 4, 4);
        for (int i = 0; i < 18; ++i)
            b.Put(i == 2 || i == 17 ? 1 : 0, 3);
        b.Code(1, 1).Put('O' - 11, 7);              // 79 zeros
        b.Code(0, 1);                               // 'O'
        b.Code(1, 1).Put('s' - 'O' - 1 - 11, 7);    // zeros up to 's'
        b.Code(0, 1);                               // 's'
        b.Code(1, 1).Put(131 - 11, 7);              // the other 142 of 258 lengths: zero
        b.Code(1, 1).Put(11 - 11, 7);
        c.push_back({"no end-of-block code", Deflated(b.Put(0, 64).Done(), "OsOsOs"), false});
    }

    // Distances.
    c.push_back({"distance too far back",
                 Deflated(Bits().Block(true, 1).FixedText("a").Fixed(257).Distance(1).Fixed(256).Done(), "aaaa"),
                 false});
    c.push_back({"distance right at the start",
                 Deflated(Bits().Block(true, 1).FixedText("ab").Fixed(257).Distance(1).Fixed(256).Done(),
                          "ababa"),
                 true});
    c.push_back({"distance code 30",
                 Deflated(Bits().Block(true, 1).FixedText("abc").Fixed(257).Distance(30).Put(0, 13).Fixed(256)
                              .Done(),
                          "abcabc"),
                 false});
    c.push_back({"length code 286",
                 Deflated(Bits().Block(true, 1).FixedText("abc").Fixed(286).Distance(2).Fixed(256).Done(),
                          "abcabc"),
                 false});

    // Streams zlib reads as far as the recorded size, and no further.
    {
        // Flushed but never finished: no final block.
        std::string open = Bits().Block(false, 1).FixedText(kText).Fixed(256).Block(false, 0).Stored("").Done();
        c.push_back({"no final block", Deflated(open, kText), true});
        // The recorded bytes in a stored block, then a literal, then damage.
        std::string damaged =
            Bits().Block(false, 0).Stored(kText).Block(true, 1).FixedText("x").Fixed(257).Distance(29).Done();
        ZipItem it = Deflated(damaged, kText);
        c.push_back({"damage after the recorded bytes", it, true});
    }

    // Stored entries.
    {
        ZipItem it;
        it.name = "stored.bin";
        it.data = kText;
        it.deflate = false;
        c.push_back({"stored", it, true});
        it.crcField = fixtures::Crc32(kText) ^ 1;
        c.push_back({"stored, CRC field off by one bit", it, false});
        it.crcField = -1;
        it.givenPacked = true;
        it.packed = kText;
        it.packed[7] ^= 0x20;
        c.push_back({"stored, a byte changed", it, false});
        it.packed = kText + "longer";
        c.push_back({"stored, more data than recorded", it, true});  // minizip copies the recorded size
        it.packed = kText.substr(1);
        c.push_back({"stored, less data than recorded", it, false});
    }
    // An empty entry is never read: its CRC field decides.
    {
        ZipItem it = Deflated("not deflate data", "");
        c.push_back({"size 0, CRC 0, data not read", it, true});
        it.crcField = 1;
        c.push_back({"size 0, CRC not 0", it, false});
    }
    return c;
}

class DeflateStreamTest : public FilesTest
{
};

TEST_F(DeflateStreamTest, EachEndsAsWithZlib)
{
    int n = 0;
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.what);
        std::string path = Put("case" + std::to_string(n++) + ".zip", ZipAround(c.item));

        // The access layer: the whole-entry read and the zlib read agree.
        HZIPARCHIVE h = OpenZipArchive(path.c_str());
        ASSERT_NE(h, nullptr);
        ZipEntryInfo ze;
        ASSERT_EQ(GetZipEntryInfo(h, 1, &ze), kZipOk);
        std::vector<unsigned char> whole(ze.unc_size + 1), zlib(ze.unc_size + 1);
        int rWhole = ReadZipEntry(h, 1, whole.data(), ze.unc_size);
        int rZlib = ReadZipEntryWithZlib(h, 1, zlib.data(), ze.unc_size);
        EXPECT_EQ(rZlib == kZipOk, c.reads) << "zlib's verdict";
        EXPECT_EQ(rWhole == kZipOk, c.reads);
        if (rWhole == kZipOk && rZlib == kZipOk)
        {
            EXPECT_EQ(whole, zlib);
        }
        CloseZipArchive(h);

        // The reader: the recorded bytes, or the archive's text; the entries
        // around it read either way.
        CArchiveReader r;
        ASSERT_EQ(r.Open(path.c_str()), 1);
        const unsigned char* p = nullptr;
        uint32_t size = 0;
        int isFile = 0;
        std::string name;
        EXPECT_EQ(r.GetEntry(0, p, size, isFile, name), 1);
        int ok = r.GetEntry(1, p, size, isFile, name);
        EXPECT_EQ(ok, c.reads ? 1 : 0);
        if (ok)
        {
            std::string expected = c.item.data.substr(0, size);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size), expected);
            EXPECT_EQ(p[size], 0);
        }
        else
        {
            EXPECT_EQ(r.GetErrorText(), kUnzipText);
        }
        EXPECT_EQ(r.GetEntry(2, p, size, isFile, name), 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), size), kText + kText);
    }
}

// Pseudo-random bytes (fixed seed) with some repetition, so that a deflated
// megabyte or two holds stored and Huffman blocks alike.
std::string Noise(size_t n, uint32_t seed)
{
    std::string s;
    s.reserve(n);
    uint32_t x = seed;
    while (s.size() < n)
    {
        x = x * 1103515245u + 12345u;
        if ((x >> 24) == 0 && s.size() > 64)
            s.append(s, s.size() - 64, 40);
        else
            s += char(x >> 16);
    }
    s.resize(n);
    return s;
}

// Compressed data longer than the read buffer's limit (1 MB) is read through
// a view of the file, starting anywhere in it.
TEST_F(DeflateStreamTest, LargeEntriesReadThroughAViewOfTheFile)
{
    const std::string big = Noise(1536 * 1024, 7);
    ZipItem small;
    small.name = "small.txt";
    small.data = std::string(777, 's');  // the big entry's data starts at an odd offset
    ZipItem a;
    a.name = "big.bin";
    a.data = big;
    ZipItem b = a;
    b.name = "big-stored.bin";
    b.deflate = false;
    fixtures::ZipImage z = fixtures::Zip({small, a, b});
    ASSERT_GT(z.dataLength[1], size_t(1) << 20);
    ASSERT_NE(z.dataAt[1] % 4096, 0u);

    for (int damaged = 0; damaged < 2; ++damaged)
    {
        SCOPED_TRACE(damaged ? "damaged" : "good");
        std::string bytes = z.bytes;
        if (damaged)
        {
            bytes[z.dataAt[1] + z.dataLength[1] * 3 / 4] ^= 0x55;
            bytes[z.dataAt[2] + z.dataLength[2] / 2] ^= 0x55;
        }
        std::string path = Put(damaged ? "damaged.zip" : "good.zip", bytes);
        CArchiveReader r;
        ASSERT_EQ(r.Open(path.c_str()), 1);
        for (int i : {1, 2, 0})
        {
            const unsigned char* p = nullptr;
            uint32_t size = 0;
            int isFile = 0;
            std::string name;
            int ok = r.GetEntry(i, p, size, isFile, name);
            if (i == 0 || !damaged)
            {
                ASSERT_EQ(ok, 1) << i;
                EXPECT_TRUE(std::string(reinterpret_cast<const char*>(p), size) == (i == 0 ? small.data : big))
                    << i;
            }
            else
            {
                EXPECT_EQ(ok, 0) << i;
                EXPECT_EQ(r.GetErrorText(), kUnzipText);
            }
        }
    }
}

// The compressed size says the data runs past the end of the file: minizip
// reads it in 16 KB pieces and fails only when it needs a piece the file cuts
// short; such an entry is left to minizip and zlib.
TEST_F(DeflateStreamTest, DataRunningPastTheEndOfTheFile)
{
    std::string data = Noise(40 * 1024, 11);
    ZipItem it;
    it.name = "a.bin";
    it.data = data;
    it.deflate = false;
    it.dataDescriptor = true;  // the local header holds no sizes to compare with
    fixtures::ZipImage z = fixtures::Zip({it});
    // The central header's compressed size, far beyond the file.
    size_t eocd = z.bytes.size() - 22;
    size_t cd = size_t(uint8_t(z.bytes[eocd + 16])) | size_t(uint8_t(z.bytes[eocd + 17])) << 8;
    for (uint32_t unc : {uint32_t(data.size()), 20000u, 8000u})
    {
        SCOPED_TRACE(unc);
        std::string bytes = z.bytes;
        for (int k = 0; k < 4; ++k)
        {
            bytes[cd + 20 + k] = char(k == 2 ? 0x10 : 0);       // compressed size 1 MB
            bytes[cd + 24 + k] = char((unc >> (8 * k)) & 0xFF);  // uncompressed size
        }
        ZipItem same = it;
        same.data = data.substr(0, unc);
        uint32_t crc = fixtures::Crc32(same.data);
        for (int k = 0; k < 4; ++k)
            bytes[cd + 16 + k] = char((crc >> (8 * k)) & 0xFF);
        std::string path = Put("past-end.zip", bytes);
        HZIPARCHIVE h = OpenZipArchive(path.c_str());
        ASSERT_NE(h, nullptr);
        std::vector<unsigned char> a(unc), b(unc);
        int rWhole = ReadZipEntry(h, 0, a.data(), unc);
        int rZlib = ReadZipEntryWithZlib(h, 0, b.data(), unc);
        EXPECT_EQ(rWhole, rZlib);
        // 40 KB of data and the central directory: the first two 16 KB pieces
        // are whole in the file, the third is not.
        EXPECT_EQ(rZlib == kZipOk, unc <= 32768u);
        if (rWhole == kZipOk)
        {
            EXPECT_EQ(a, b);
        }
        CloseZipArchive(h);
    }
}

}  // namespace
