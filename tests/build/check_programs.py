#!/usr/bin/env python3
"""Checks the shipped programs as Windows will load them.

    check_programs.py --imports LIST --version 4.1.0.0 NAME=PATH...

- Each program imports exactly the functions its section of LIST names (the
  reviewed list: all exported by Windows XP SP3), and none of the functions
  known to come only with later systems.
- Its headers ask for no Windows later than XP (operating system and
  subsystem versions 5.1 or lower) and carry no time stamp.
- setup.exe and uninstall.exe carry the version in their version resources
  and their manifests. Each manifest asks for administrator rights and common
  controls 6, still declares Vista to Windows 11, and declares the program
  aware of the display's scale: per monitor (version 2) where Windows knows
  it, the system's scale elsewhere.
- setup.exe's resources start on a page boundary in the file, so that Wine
  maps the payload from the file instead of reading it into memory; it carries
  its icons and the licence picture for the display scales 100 to 200 %.
"""
import argparse
import os
import re
import struct
import sys
from xml.etree import ElementTree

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
# setup.exe's pictures for the display scales 100, 125, 150 and 200 %: the icons'
# images in the sizes Windows asks for there, the licence picture's bitmaps.
ICON_SIZES = {128: [16, 20, 24, 32, 40, 48, 64], 130: [32, 40, 48, 64]}
PICTURES = {132: (120, 260), 145: (150, 325), 146: (180, 390), 147: (240, 520)}
MANIFEST_NAMES = {'setup.exe': 'Korvalend.Ostrevan.Setup', 'uninstall.exe': 'Korvalend.Ostrevan.Uninstall'}
NS = {
    'asm1': 'urn:schemas-microsoft-com:asm.v1',
    'asm3': 'urn:schemas-microsoft-com:asm.v3',
    'compat': 'urn:schemas-microsoft-com:compatibility.v1',
    'ws2005': 'http://schemas.microsoft.com/SMI/2005/WindowsSettings',
    'ws2016': 'http://schemas.microsoft.com/SMI/2016/WindowsSettings',
}


def manifest_faults(text, name, version):
    """What is wrong with a program's manifest, as Windows reads it."""
    try:
        root = ElementTree.fromstring(text.encode('utf-8'))
    except ElementTree.ParseError as e:
        return ['has a manifest that is not well-formed XML (%s)' % e]
    faults = []
    identity = root.find('asm1:assemblyIdentity', NS)
    if identity is None or identity.get('name') != MANIFEST_NAMES[name]:
        faults.append('has a manifest that does not name %s' % MANIFEST_NAMES[name])
    elif identity.get('version') != version:
        faults.append('has a manifest whose own version is %s, not %s' % (identity.get('version'), version))
    level = root.find('asm3:trustInfo/asm3:security/asm3:requestedPrivileges/asm3:requestedExecutionLevel', NS)
    if level is None or level.get('level') != 'requireAdministrator':
        faults.append('has a manifest that does not ask for administrator rights')
    controls = [a for a in root.iterfind('asm1:dependency/asm1:dependentAssembly/asm1:assemblyIdentity', NS)
                if a.get('name') == 'Microsoft.Windows.Common-Controls']
    if not controls or controls[0].get('version') != '6.0.0.0':
        faults.append('has a manifest that does not ask for common controls 6')
    declared = {e.get('Id') for e in root.iterfind('compat:compatibility/compat:application/compat:supportedOS', NS)}
    for system, guid in LATER_OS_IDS.items():
        if '{%s}' % guid not in declared:
            faults.append('has a manifest that no longer declares Windows %s' % system)
    settings = root.find('asm3:application/asm3:windowsSettings', NS)
    aware = settings.find('ws2005:dpiAware', NS) if settings is not None else None
    awareness = settings.find('ws2016:dpiAwareness', NS) if settings is not None else None
    if aware is None or (aware.text or '').strip().lower() != 'true':
        faults.append("has a manifest that does not declare the system's scale (dpiAware true)")
    first = [v.strip().lower() for v in (awareness.text or '').split(',')] if awareness is not None else []
    if first[:1] != ['permonitorv2']:
        faults.append('has a manifest that does not declare per-monitor scaling version 2 first (dpiAwareness)')
    elif first[1:2] != ['system']:
        faults.append("has a manifest whose dpiAwareness falls back to %s, not the system's scale"
                      % (first[1] if len(first) > 1 else 'nothing'))
    return faults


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
        try:
            faults += manifest_faults(pe.resource(24, 1).decode('utf-8'), name, version)
        except pefile.PeError:
            faults.append('has no manifest')
    if name == 'setup.exe':
        rva = pe.directory(2)[0]
        start = next(raw_ptr for _, va, _, raw_ptr, _ in pe.sections if va == rva)
        if start % pefile.PAGE:
            faults.append('has its resources at %#x in the file, not on a page boundary' % start)
        faults += picture_faults(pe)
    return faults


def picture_faults(pe):
    """setup.exe's icons and licence pictures for every display scale."""
    faults = []
    for group, wanted in ICON_SIZES.items():
        data = pe.resource(14, group)
        count = struct.unpack_from('<H', data, 4)[0]
        sizes = sorted(struct.unpack_from('<B', data, 6 + 14 * i)[0] or 256 for i in range(count))
        if sizes != wanted:
            faults.append('has icon %d in the sizes %s, not %s' % (group, sizes, wanted))
    for rid, (w, h) in PICTURES.items():
        try:
            size = struct.unpack_from('<ii', pe.resource(2, rid), 4)
        except pefile.PeError:
            faults.append('has no bitmap %d' % rid)
            continue
        if size != (w, h):
            faults.append('has bitmap %d of %d x %d pixels, not %d x %d' % (rid, size[0], size[1], w, h))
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
