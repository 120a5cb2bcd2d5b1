// Archive reader benchmark: entries/s and MB/s for a 10,000-entry tar.gz and a
// zip holding one 200 MB entry, and the reading process's peak memory.
//
//   archive_bench generate DIR [--entries N] [--mb M]   makes DIR/bench.tar.gz and DIR/bench.zip
//   archive_bench read FILE [--quadratic]                reads every entry of FILE and reports
//   archive_bench read-zlib FILE                         the same for a zip, each entry read as before
//                                                        libdeflate: through minizip and zlib alone
//
// Each read runs in a process of its own (scripts/bench-archive does both
// steps), so that its peak memory is the reader's and not the generator's.
// --quadratic also times the plain tar walk (every GetEntry walks from the
// first header) over the same data, for comparison.
// Not a test: no timing is asserted anywhere.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include "archive/archive_reader.h"
#include "archive/zip_access.h"
#include "tests/archive/archive_fixtures.h"

namespace {

// Windows reports the peak working set and other systems ru_maxrss; Windows gives -1 when the
// query fails. Since this is a peak, the value taken after the reads also covers whatever the
// process reached before Open.
double PeakMemoryMB()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS pmc;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc)))
        return double(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0);
    return -1;
#else
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024.0;  // kilobytes on Linux
#endif
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Text-like bytes from a small vocabulary: compresses about 3:1 like real files.
struct TextSource
{
    // MakeTarGz and MakeZip each make a fresh TextSource, so both start from this state and every
    // run writes identical archives.
    unsigned x = 20240506;
    void Fill(std::string& out, size_t n)
    {
        static const char* kWords[] = {"install ", "Ostrevan ", "setup ", "archive ", "\r\n", "folder ",
                                       "0x1f8b ", "entry ", "gzip ", "data ", "tar ", "zip ", "file ", "the ",
                                       "of ", "and "};
        out.clear();
        while (out.size() < n)
        {
            // Linear congruential step, wrapping modulo 2^32 in unsigned arithmetic. Bits 16–19
            // pick a word, so the mask 15 relies on kWords holding exactly 16 entries.
            x = x * 1103515245u + 12345u;
            out += kWords[(x >> 16) & 15];
            // When bits 8–12 are all zero (about one step in 32), a capital letter taken from the
            // higher bits is appended.
            if (((x >> 8) & 31) == 0)
                out += char('A' + (x >> 20) % 26);
        }
        // The last word can run past n; this trims the text to exactly n bytes.
        out.resize(n);
    }
};

bool MakeTarGz(const std::string& path, int nEntries)
{
    std::vector<fixtures::TarEntry> entries;
    TextSource src;
    std::string data;
    for (int i = 0; i < nEntries; ++i)
    {
        // Indexes 0, 100, 200 … become data-less directory entries of type '5'. The default 10,000
        // entries thus give 100 folders and 9,900 files.
        if (i % 100 == 0)
        {
            entries.push_back({"dir" + std::to_string(i / 100) + "/", "", '5'});
            continue;
        }
        // The size depends only on the index and lies in 0 … 8191. For i = 1, x = 2654435761, x >>
        // 8 = 10368889, and 10368889 % 8192 = 6009 bytes.
        unsigned x = unsigned(i) * 2654435761u;
        src.Fill(data, (x >> 8) % 8192);
        entries.push_back({"dir" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".txt", data, '0'});
    }
    // Succeeds only when WriteFile reports the whole archive written.
    return fixtures::WriteFile(path, fixtures::Gzip(fixtures::Tar(entries)));
}

// Zip header fields are little-endian: low byte first.
void Put16(FILE* f, unsigned v)
{
    fputc(int(v & 0xFF), f);
    fputc(int((v >> 8) & 0xFF), f);
}
void Put32(FILE* f, uint32_t v)
{
    Put16(f, v & 0xFFFF);
    Put16(f, v >> 16);
}

// One deflated entry of `mb` megabytes, streamed to the file (the generator
// never holds the whole entry).
bool MakeZip(const std::string& path, size_t mb)
{
    FILE* f = fopen(path.c_str(), "wb+");
    if (!f)
        return false;
    const std::string name = "payload/big.dat";
    // MS-DOS date in the high 16 bits and time in the low 16, the layout DosToFileTime reads. The
    // headers store the time half first.
    const uint32_t dosTime = (uint32_t((2024 - 1980) << 9 | 5 << 5 | 6) << 16) | (7 << 11 | 8 << 5 | 5);
    // Local file header with version needed 20, no flags, method 8 (deflate), time, date, CRC,
    // both sizes, name length, no extra field, then the name. Its length never varies, so a
    // rewrite covers exactly the same bytes.
    auto local = [&](uint32_t crc, uint32_t comp, uint32_t unc) {
        Put32(f, 0x04034b50);
        Put16(f, 20);
        Put16(f, 0);
        Put16(f, 8);
        Put16(f, dosTime & 0xFFFF);
        Put16(f, dosTime >> 16);
        Put32(f, crc);
        Put32(f, comp);
        Put32(f, unc);
        Put16(f, unsigned(name.size()));
        Put16(f, 0);
        fwrite(name.data(), 1, name.size(), f);
    };
    // CRC and sizes are known only after compressing, so zeros hold their place until the rewrite
    // at the end.
    local(0, 0, 0);
    z_stream zs;
    memset(&zs, 0, sizeof(zs));
    // windowBits -15 gives raw deflate with no zlib header or trailer, the form a zip entry
    // stores. Level 6, memLevel 8.
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    TextSource src;
    std::string chunk;
    std::vector<unsigned char> out(1 << 20);
    uint32_t crc = 0;
    // The headers hold 32-bit sizes, so this layout represents only entries under 4 GB.
    size_t total = mb << 20;
    for (size_t done = 0; done < total;)
    {
        // Input goes in 4 MB chunks: 200 MB gives 50 chunks, and only the last is passed with
        // Z_FINISH.
        size_t n = total - done < (4u << 20) ? total - done : (4u << 20);
        src.Fill(chunk, n);
        done += n;
        // Running CRC-32 of the uncompressed bytes, continued chunk by chunk from 0.
        crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), uInt(n)));
        zs.next_in = reinterpret_cast<Bytef*>(&chunk[0]);
        zs.avail_in = uInt(n);
        int flush = done == total ? Z_FINISH : Z_NO_FLUSH;
        do
        {
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            // The loop repeats while deflate filled the whole output buffer, since more output may
            // be pending.
            deflate(&zs, flush);
            fwrite(out.data(), 1, out.size() - zs.avail_out, f);
        } while (zs.avail_out == 0 || (flush == Z_FINISH && zs.avail_in > 0));
    }
    // total_out counts every compressed byte written for the entry.
    uint32_t comp = uint32_t(zs.total_out), unc = uint32_t(total);
    deflateEnd(&zs);
    // The central directory starts right after the compressed data.
    long cdStart = ftell(f);
    // Central header: made by and needed 20, no flags, method 8, time, date, CRC, sizes, name
    // length, then no extra field, no comment, disk 0, no attributes and local header offset 0,
    // because the only entry starts the file.
    Put32(f, 0x02014b50);
    Put16(f, 20);
    Put16(f, 20);
    Put16(f, 0);
    Put16(f, 8);
    Put16(f, dosTime & 0xFFFF);
    Put16(f, dosTime >> 16);
    Put32(f, crc);
    Put32(f, comp);
    Put32(f, unc);
    Put16(f, unsigned(name.size()));
    Put16(f, 0);
    Put16(f, 0);
    Put16(f, 0);
    Put16(f, 0);
    Put32(f, 0);
    Put32(f, 0);
    fwrite(name.data(), 1, name.size(), f);
    long cdEnd = ftell(f);
    // End of central directory record: disks 0, one entry on this disk and one in all, the
    // directory's size and offset, and no comment.
    Put32(f, 0x06054b50);
    Put16(f, 0);
    Put16(f, 0);
    Put16(f, 1);
    Put16(f, 1);
    Put32(f, uint32_t(cdEnd - cdStart));
    Put32(f, uint32_t(cdStart));
    Put16(f, 0);
    // Go back and rewrite the local header, now with the real CRC and sizes.
    fseek(f, 0, SEEK_SET);
    local(crc, comp, unc);
    // fputc and fwrite results go unchecked, so a write failure shows only here, if fclose reports
    // it.
    return fclose(f) == 0;
}

// The plain tar walk: every entry walks from the first header.
double QuadraticWalk(const unsigned char* base, int count)
{
    // Only header parsing and checksums are timed; entry data is never read.
    auto t0 = std::chrono::steady_clock::now();
    unsigned long long visits = 0;
    for (int index = 0; index < count; ++index)
    {
        const unsigned char* p = base;
        for (int i = 0; i < index; ++i)
        {
            // The size sits at offset 124 as 12 octal bytes. Data is padded to whole 512-byte
            // blocks, so size 1000 advances 512 + 1024 bytes.
            uint32_t size = CArchiveReader::ParseOctal(p + 124, 12);
            // -1 at the first header whose checksum fails; the caller ignores the result.
            if (!CArchiveReader::TarChecksumPasses(p))
                return -1;
            p += 512 + ((size + 511) & ~511u);
            ++visits;
        }
        if (!CArchiveReader::TarChecksumPasses(p))
            return -1;
        // Visits total count·(count+1)/2: 50,005,000 for 10,000 entries.
        ++visits;
    }
    double s = Seconds(t0, std::chrono::steady_clock::now());
    printf("  quadratic walk (from the first header each time): %llu header visits, %.2f s\n", visits, s);
    return s;
}

int Read(const std::string& path, bool quadratic)
{
    double before = PeakMemoryMB();
    auto t0 = std::chrono::steady_clock::now();
    CArchiveReader r;
    r.Close();
    if (!r.Open(path.c_str()))
    {
        fprintf(stderr, "Open failed: %s\n", r.GetErrorText().c_str());
        return 1;
    }
    // "open" covers Open alone; entry time is all - open.
    auto t1 = std::chrono::steady_clock::now();
    int count = r.GetCount();
    if (count < 0)
    {
        fprintf(stderr, "GetCount failed: %s\n", r.GetErrorText().c_str());
        return 1;
    }
    unsigned long long bytes = 0;
    unsigned sum = 0;
    const unsigned char* first = nullptr;
    for (int i = 0; i < count; ++i)
    {
        const unsigned char* p = nullptr;
        uint32_t n = 0;
        int isFile = 0;
        std::string name;
        if (!r.GetEntry(i, p, n, isFile, name))
        {
            fprintf(stderr, "GetEntry(%d) failed: %s\n", i, r.GetErrorText().c_str());
            return 1;
        }
        // QuadraticWalk steps 512 bytes back from entry 0's data to reach the first tar header.
        if (i == 0)
            first = p;
        bytes += n;
        // One byte per 4 KB makes the data pages actually read. Printing sum & 1 gives the loop an
        // observable result.
        for (uint32_t k = 0; k < n; k += 4096)  // touch the data as a writer would
            sum += p[k];
    }
    auto t2 = std::chrono::steady_clock::now();
    double open = Seconds(t0, t1), all = Seconds(t0, t2);
    // Type 1 prints as zip, 2 as gzip, and any other value as tar.gz.
    const char* type = r.GetType() == 1 ? "zip" : r.GetType() == 2 ? "gzip" : "tar.gz";
    printf("%-7s %6d entries  %8.1f MB  open %.3f s  entries %.3f s  total %.3f s  %10.0f entries/s  %8.1f MB/s"
           "  peak %.1f MB (%.1f MB before Open)  [%u]\n",
           type, count, double(bytes) / 1048576.0, open, all - open, all, all > 0 ? count / all : 0.0,
           all > 0 ? double(bytes) / 1048576.0 / all : 0.0, PeakMemoryMB(), before, sum & 1);
    // Runs only for type 3, and only when entry 0 gave a data pointer.
    if (quadratic && r.GetType() == 3 && first)
        QuadraticWalk(first - 512, count);
    return 0;
}

// Every entry of a zip through the access layer as the reader read it before
// libdeflate: minizip and zlib, into one buffer reused from entry to entry.
int ReadWithZlib(const std::string& path)
{
    double before = PeakMemoryMB();
    auto t0 = std::chrono::steady_clock::now();
    HZIPARCHIVE h = OpenZipArchive(path.c_str());
    if (!h)
    {
        fprintf(stderr, "not a zip archive: %s\n", path.c_str());
        return 1;
    }
    ZipEntryInfo ze;
    // Index -1 fills in only ze.index, with the entry count.
    if (GetZipEntryInfo(h, -1, &ze) != kZipOk)
    {
        fprintf(stderr, "no entry count\n");
        return 1;
    }
    auto t1 = std::chrono::steady_clock::now();
    int count = ze.index;
    std::unique_ptr<unsigned char[]> buf;  // not zeroed, as the reader's
    size_t nCapacity = 0;
    unsigned long long bytes = 0;
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
    {
        if (GetZipEntryInfo(h, i, &ze) != kZipOk)
        {
            fprintf(stderr, "entry %d: no information\n", i);
            return 1;
        }
        // The buffer only grows, so entries of equal or falling size reuse one allocation. Its
        // capacity is unc_size plus 10 bytes.
        if (nCapacity < size_t(ze.unc_size) + 10)
        {
            nCapacity = size_t(ze.unc_size) + 10;
            buf.reset(new unsigned char[nCapacity]);
        }
        // nLen is the entry's uncompressed size, as ReadZipEntryWithZlib requires; anything but
        // kZipOk ends the run.
        if (ReadZipEntryWithZlib(h, i, buf.get(), ze.unc_size) != kZipOk)
        {
            fprintf(stderr, "entry %d cannot be read\n", i);
            return 1;
        }
        bytes += ze.unc_size;
        for (uint32_t k = 0; k < ze.unc_size; k += 4096)
            sum += buf[k];
    }
    // Closing happens before t2, so its cost counts in the total.
    CloseZipArchive(h);
    auto t2 = std::chrono::steady_clock::now();
    double open = Seconds(t0, t1), all = Seconds(t0, t2);
    printf("%-7s %6d entries  %8.1f MB  open %.3f s  entries %.3f s  total %.3f s  %10.0f entries/s  %8.1f MB/s"
           "  peak %.1f MB (%.1f MB before Open)  [%u]\n",
           "zip*", count, double(bytes) / 1048576.0, open, all - open, all, all > 0 ? count / all : 0.0,
           all > 0 ? double(bytes) / 1048576.0 / all : 0.0, PeakMemoryMB(), before, sum & 1);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "generate")
    {
        std::string dir = argv[2];
        int entries = 10000;
        size_t mb = 200;
        // Options are read as name/value pairs from argv[3]. A trailing unpaired option is
        // ignored, a later value overrides an earlier one, and atoi gives 0 for text that is not a
        // number.
        for (int i = 3; i + 1 < argc; i += 2)
        {
            if (std::string(argv[i]) == "--entries")
                entries = atoi(argv[i + 1]);
            else if (std::string(argv[i]) == "--mb")
                mb = size_t(atoi(argv[i + 1]));
        }
        std::string tgz = fixtures::JoinPath(dir, "bench.tar.gz"), zip = fixtures::JoinPath(dir, "bench.zip");
        if (!MakeTarGz(tgz, entries) || !MakeZip(zip, mb))
        {
            fprintf(stderr, "cannot write the archives into %s\n", dir.c_str());
            return 1;
        }
        printf("generated %s (%d entries) and %s (one %zu MB entry)\n", tgz.c_str(), entries, zip.c_str(), mb);
        return 0;
    }
    // --quadratic counts only as the fourth argument.
    if (argc >= 3 && std::string(argv[1]) == "read")
        return Read(argv[2], argc >= 4 && std::string(argv[3]) == "--quadratic");
    if (argc >= 3 && std::string(argv[1]) == "read-zlib")
        return ReadWithZlib(argv[2]);
    fprintf(stderr,
            "usage: %s generate DIR [--entries N] [--mb M]\n"
            "       %s read FILE [--quadratic]\n"
            "       %s read-zlib FILE\n",
            argv[0], argv[0], argv[0]);
    // Exit code 2 marks a usage error; 1 marks a failed generate or read.
    return 2;
}
