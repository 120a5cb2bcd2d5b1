// Writes the fuzzer's seed corpus into the folder given: small zip, gzip and
// tar-in-gzip files like the tests' fixtures.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/archive/archive_fixtures.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    using namespace fixtures;
    std::string dir = argv[1];
    int n = 0;
    // Each call writes the next file, seed0, seed1 and so on, numbered in the order of the calls;
    // a failed write stops the program with status 1, while wrong usage returns 2.
    auto put = [&](const std::string& bytes) {
        if (!WriteFile(JoinPath(dir, "seed" + std::to_string(n++)), bytes))
        {
            perror("write");
            exit(1);
        }
    };

    ZipItem file;
    file.name = "readme.txt";
    file.data = "Ostrevan readme, Ostrevan readme, Ostrevan readme.\n";
    ZipItem folder;
    folder.name = "bin/";
    folder.deflate = false;
    folder.externalAttr = 0x10;
    ZipItem stored;
    stored.name = "bin/app.exe";
    stored.data = "MZ stored bytes";
    stored.deflate = false;
    ZipItem empty;
    empty.name = "empty.dat";
    // One zip mixes a deflated file, a stored folder entry, a stored file and an empty one; the
    // two after it hold one entry and none.
    put(Zip({file, folder, stored, empty}).bytes);
    put(Zip({stored}).bytes);
    put(Zip({}).bytes);
    ZipItem longName;
    longName.name = std::string(260, 'L');
    longName.data = "long";
    // The header's uncompressed size, 4000, disagrees with the five bytes actually stored.
    ZipItem liar;
    liar.name = "liar";
    liar.data = "short";
    liar.uncompressedSizeField = 4000;
    ZipItem streamed = file;
    streamed.dataDescriptor = true;
    streamed.extra = std::string("UT\x05\x00\x03\x10\x20\x30\x40", 9);
    put(Zip({longName, liar, streamed}).bytes);
    ZipItem utf8Name = file;
    utf8Name.name = "\xE8\xAF\xB4\xE6\x98\x8E.txt";  // 说明.txt
    // Bit 11 of the general-purpose flags, the zip format's mark for UTF-8 names.
    utf8Name.flags = 0x0800;
    ZipItem encrypted = stored;
    encrypted.flags = 0x0001;
    put(Zip({utf8Name, encrypted}).bytes);

    put(Gzip("plain gzip data"));
    put(Gzip(""));
    // Type '5' is a tar folder and '0' and NUL are regular files; the 100-character name fills the
    // whole name field, and 513 bytes run past one 512-byte block.
    put(Gzip(Tar({{"docs/", "", '5'}, {"docs/a.txt", "alpha", '0'}, {std::string(100, 'N'), "x", '0'},
                  {"b.bin", std::string(513, 'b'), '\0'}})));
    put(Gzip(Tar({{"one", "1"}}, false)));
    put(Gzip(TarHeader("only", 0, '0')));
    return 0;
}
