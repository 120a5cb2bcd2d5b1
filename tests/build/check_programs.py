#!/usr/bin/env python3
"""Checks the shipped programs as Windows will load them.

    check_programs.py --imports LIST --version 4.1.0.0 NAME=PATH...

- Each program imports exactly the functions its section of LIST names (the
  reviewed list: all exported by Windows XP SP3), and none of the functions
  known to come only with later systems.
- Its headers ask for no Windows later than XP (operating system and
  subsystem versions 5.1 or lower) and carry no time stamp.
- setup.exe and uninstall.exe carry the version in their version resources;
  setup.exe's manifest names it too, and still declares Vista to Windows 11.
- setup.exe's resources start on a page boundary in the file, so that Wine
  maps the payload from the file instead of reading it into memory.
"""
import argparse
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import pe as pefile  # noqa: E402

# Functions that newer MinGW, libstdc++ or winpthreads code is known to import
# and that XP SP3 lacks. The reviewed list is what counts; this catches a slip
# in reviewing it.
LATER_THAN_XP = {
    'kernel32.dll': {
        'GetTickCount64', 'InitializeCriticalSectionEx', 'InitOnceExecuteOnce', 'InitOnceBeginInitialize',
        'InitializeSRWLock', 'AcquireSRWLockExclusive', 'AcquireSRWLockShared', 'ReleaseSRWLockExclusive',
        'ReleaseSRWLockShared', 'InitializeConditionVariable', 'SleepConditionVariableCS',
        'SleepConditionVariableSRW', 'WakeConditionVariable', 'WakeAllConditionVariable', 'FlsAlloc', 'FlsFree',
        'FlsGetValue', 'FlsSetValue', 'GetSystemTimePreciseAsFileTime', 'CreateSymbolicLinkW',
        'GetFinalPathNameByHandleW', 'GetFileInformationByHandleEx', 'SetDefaultDllDirectories', 'AddDllDirectory',
        'CompareStringEx', 'LCMapStringEx', 'GetLocaleInfoEx', 'LocaleNameToLCID', 'CreateEventExW',
        'CreateSemaphoreExW', 'GetCurrentProcessorNumber', 'GetErrorMode', 'QueryFullProcessImageNameW',
    },
    'msvcrt.dll': {'_fseeki64', '_ftelli64', '_get_errno', '_set_errno', '_get_output_format', '_wfopen_s',
                   '_localtime64_s', '_gmtime64_s', 'strnlen', 'wcsnlen'},
}
LATER_OS_IDS = {
    'Vista': 'e2011457-1546-43c5-a5fe-008deee3d3f0',
    '7': '35138b9a-5d96-4fbd-8e2d-a2440225f93a',
    '8': '4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38',
    '8.1': '1f676c76-80e1-4239-95bb-83d0f6d0da78',
    '10 and 11': '8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a',
}
VERSIONED = ('setup.exe', 'uninstall.exe')


def read_list(path):
    sections, current = {}, None
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            m = re.fullmatch(r'\[(.+)\]', line)
            if m:
                current = sections.setdefault(m.group(1), set())
            elif current is None or len(line.split()) != 2:
                sys.exit('%s:%d: expected "[program]" or "dll function"' % (path, n))
            else:
                current.add(tuple(line.split()))
    return sections


def version_strings(block):
    """The strings of a VS_VERSIONINFO resource, and its fixed file and product versions."""
    strings = {}

    def walk(o, end, depth):
        while o + 6 <= end:
            length, value_length, kind = struct.unpack_from('<HHH', block, o)
            if length == 0:
                break
            key_end = o + 6
            while block[key_end:key_end + 2] != b'\0\0':
                key_end += 2
            key = block[o + 6:key_end].decode('utf-16-le')
            value = (key_end + 2 + 3) & ~3
            if depth == 3 and kind == 1:
                strings[key] = block[value:value + 2 * value_length].decode('utf-16-le').rstrip('\0')
                children = value + 2 * value_length
            else:
                children = value + (value_length if kind == 0 else 2 * value_length)
            walk((children + 3) & ~3, o + length, depth + 1)
            o = (o + length + 3) & ~3

    walk(0, len(block), 0)
    fixed = block.find(struct.pack('<I', 0xFEEF04BD))
    if fixed < 0:
        return strings, None, None
    fms, fls, pms, pls = struct.unpack_from('<IIII', block, fixed + 8)
    as_text = lambda ms, ls: '%d.%d.%d.%d' % (ms >> 16, ms & 0xffff, ls >> 16, ls & 0xffff)
    return strings, as_text(fms, fls), as_text(pms, pls)


def check(name, path, listed, version):
    faults = []
    pe = pefile.Pe(path)

    imports = set(pe.imports())
    for dll, fn in sorted(imports - listed):
        faults.append('imports %s %s, which the reviewed list does not name: check that Windows XP SP3 '
                      'exports it, then add "%s %s" to [%s]' % (dll, fn, dll, fn, name))
    for dll, fn in sorted(listed - imports):
        faults.append('no longer imports %s %s: remove it from [%s]' % (dll, fn, name))
    for dll, fn in sorted(imports):
        if fn in LATER_THAN_XP.get(dll, ()):
            faults.append('imports %s %s, which Windows XP lacks: look it up at run time' % (dll, fn))

    for what, (major, minor) in (('operating system', pe.os_version), ('subsystem', pe.subsystem_version)):
        if (major, minor) > (5, 1):
            faults.append('asks for %s version %d.%d; Windows XP is 5.1' % (what, major, minor))
    for where, stamp in pe.time_stamps().items():
        if stamp != 0:
            faults.append('carries a time stamp in its %s (%d)' % (where, stamp))

    if name in VERSIONED:
        strings, file_version, product_version = version_strings(pe.resource(16, 1))
        for what, got in (('fixed file version', file_version), ('fixed product version', product_version),
                          ('FileVersion', strings.get('FileVersion')),
                          ('ProductVersion', strings.get('ProductVersion'))):
            if got != version:
                faults.append('has %s %s in its version resource, not %s' % (what, got, version))
        if strings.get('OriginalFilename') != name:
            faults.append('names itself %s in its version resource' % strings.get('OriginalFilename'))
    if name == 'setup.exe':
        rva = pe.directory(2)[0]
        start = next(raw_ptr for _, va, _, raw_ptr, _ in pe.sections if va == rva)
        if start % pefile.PAGE:
            faults.append('has its resources at %#x in the file, not on a page boundary' % start)
        manifest = pe.resource(24, 1).decode('utf-8')
        identity = re.search(r'<assemblyIdentity type="win32" name="Korvalend\.Ostrevan\.Setup" version="([^"]*)"',
                             manifest)
        if not identity or identity.group(1) != version:
            faults.append('has a manifest whose own version is %s, not %s'
                          % (identity.group(1) if identity else 'missing', version))
        for system, guid in LATER_OS_IDS.items():
            if '<supportedOS Id="{%s}"/>' % guid not in manifest:
                faults.append('has a manifest that no longer declares Windows %s' % system)
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--imports', required=True)
    ap.add_argument('--version', required=True)
    ap.add_argument('programs', nargs='+', metavar='NAME=PATH')
    args = ap.parse_args()
    sections = read_list(args.imports)
    failed = False
    for item in args.programs:
        name, path = item.split('=', 1)
        if name not in sections:
            print('%s: no section [%s]' % (args.imports, name))
            failed = True
            continue
        faults = check(name, path, sections[name], args.version)
        for fault in faults:
            print('%s %s' % (name, fault))
        print('%s: %s' % (name, 'FAILED' if faults else 'ok'))
        failed = failed or bool(faults)
    unchecked = sorted(set(sections) - {item.split('=', 1)[0] for item in args.programs})
    if unchecked:
        print('%s names programs that were not checked: %s' % (args.imports, ', '.join(unchecked)))
        failed = True
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
