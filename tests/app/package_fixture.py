#!/usr/bin/python3
# Packages the update tests need beside the demo's, made with Python's zipfile:
#   package_fixture.py named DST NAME CONTENT   one entry NAME (stored under its
#                                               OEM code page 850 name, as packages
#                                               made on Windows hold it) with CONTENT
#   package_fixture.py damaged SRC DST          SRC with a byte of its first entry's
#                                               data changed: the entry fails its CRC
import shutil
import struct
import sys
import zipfile


class Cp850Name(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        return self.filename.encode("cp850"), self.flag_bits


def named(dst, name, content):
    with zipfile.ZipFile(dst, "w", zipfile.ZIP_STORED) as z:
        z.writestr(Cp850Name(name), content.encode())


def damaged(src, dst):
    shutil.copyfile(src, dst)
    with open(dst, "r+b") as f:
        header = f.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        at = 30 + name_length + extra_length + 2
        f.seek(at)
        byte = f.read(1)
        f.seek(at)
        f.write(bytes([byte[0] ^ 0x55]))


if __name__ == "__main__":
    {"named": named, "damaged": damaged}[sys.argv[1]](*sys.argv[2:])
