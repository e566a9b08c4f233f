"""Makes the datasets, runs the extractors in turn and prints medians."""
import os, random, statistics, subprocess, sys, time, zipfile, zlib

atv, loop, scratch, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
wanted = sys.argv[5] if len(sys.argv) > 5 else 'abcdz'  # the sets to run, by letter
MB = 1 << 20
TOOLS = ('atv', 'unzip', 'bsdtar', 'loop')


def sh(command, cwd=None):
    subprocess.run(command, shell=True, check=True, cwd=cwd)


def text_records(size, seed):
    rng = random.Random(seed)
    names = ['CAMISA', 'CALCA', 'VESTIDO', 'BLUSA', 'SAIA', 'JAQUETA', 'MEIA', 'BONE']
    lines, total = [], 0
    while total < size:
        line = '%08d;%s %s;%d;%.2f;%s;SP;%05d-%03d\n' % (
            rng.randrange(10**8), rng.choice(names), rng.choice('PMGX'), rng.randrange(1000),
            rng.random() * 500, rng.choice(['NOVO', 'USADO', 'PROMO']), rng.randrange(10**5), rng.randrange(1000))
        lines.append(line)
        total += len(line)
    return ''.join(lines).encode()


def make_mixed(folder):
    os.makedirs(folder + '/text'), os.makedirs(folder + '/random'), os.makedirs(folder + '/packed')
    for i in range(25):  # 100 MB of text-like records
        open('%s/text/records%02d.csv' % (folder, i), 'wb').write(text_records(4 * MB, i))
    for i in range(34):  # 100 MB of random data
        open('%s/random/blob%02d.bin' % (folder, i), 'wb').write(os.urandom(3 * MB))
    for i in range(34):  # ~100 MB of already-compressed files
        open('%s/packed/part%02d.z' % (folder, i), 'wb').write(
            zlib.compress(text_records(12 * MB, 100 + i), 6)[:3 * MB])


def make_small(folder):
    rng = random.Random(7)
    for i in range(20000):
        d = '%s/d%02d/s%02d' % (folder, i % 20, (i // 20) % 10)
        os.makedirs(d, exist_ok=True)
        open('%s/f%05d.txt' % (d, i), 'wb').write(text_records(rng.randrange(200, 4000), i))


def make_one_folder(folder):
    """8,000 files side by side: each new name is looked for among all before it."""
    rng = random.Random(11)
    os.makedirs(folder + '/Dados')
    for i in range(8000):
        open('%s/Dados/Arquivo%05d.txt' % (folder, i), 'wb').write(text_records(rng.randrange(100, 1000), i))


def extractors(archive, out):
    return {
        'atv': '%s unzip %s %s </dev/null' % (atv, archive, out),
        'unzip': 'unzip -o -q %s -d %s' % (archive, out),
        'bsdtar': 'mkdir -p %s && bsdtar -xf %s -C %s' % (out, archive, out),
        'loop': '%s %s %s' % (loop, archive, out),
    }


def warm_memory(archive, size):
    """Writes size bytes of the archive's own content to a file, deletes it and syncs.

    The machine hands memory that has lain free for a couple of seconds back to
    its host, and the next program to touch it pays for getting it back:
    writing 300 MB then takes 0.6-1.0 s instead of 0.1 s. Whether a tool met
    such memory depended on how long the tool before it ran, which made the
    ratios swing (the stored archive measured 0.87 and 1.97 with the same
    programs). Every run now starts right after the same amount of memory was
    used and freed. Zeros do not do: such pages are given back all the same.
    """
    data = open(archive, 'rb').read(64 * MB) or b'\1'
    with open('warm.bin', 'wb') as f:
        left = size
        while left > 0:
            piece = data[:left]
            f.write(piece)
            left -= len(piece)
    os.remove('warm.bin')
    os.sync()


def timed(command, out, archive, output_size):
    sh('rm -rf ' + out)
    warm_memory(archive, output_size + output_size // 4)
    start = time.perf_counter()
    sh(command)
    return time.perf_counter() - start


def output_size(archive):
    with zipfile.ZipFile(archive) as z:
        return sum(info.file_size for info in z.infolist())


print('making datasets in', scratch, flush=True)
os.chdir(scratch)
if 'a' in wanted or 'b' in wanted:
    make_mixed('mixed')
    sh('zip -q -r ../a.zip .', cwd='mixed')
    sh('zip -q -0 -r ../b.zip .', cwd='mixed')
if 'c' in wanted:
    make_small('small')
    sh('zip -q -r ../c.zip .', cwd='small')
if 'd' in wanted:
    make_one_folder('one')
    sh('zip -q -r ../d.zip .', cwd='one')
sh('rm -rf mixed small one')

print('\n%-26s %7s %7s %7s %7s %10s %10s %9s' % ('dataset (medians, s)', 'atv', 'unzip', 'bsdtar', 'loop',
                                                'atv/unzip', 'atv/bsdtar', 'atv/loop'))
spreads = []
sets = (('a.zip', '(a) 300 MB mixed, deflate'), ('b.zip', '(b) 300 MB mixed, stored'),
        ('c.zip', '(c) 20,000 small files'), ('d.zip', '(d) 8,000 files, one folder'))
for name, label in (s for s in sets if s[0][0] in wanted):
    times = {tool: [] for tool in TOOLS}
    out = scratch + '/out'
    size = output_size(name)
    for _ in range(runs):
        for tool, command in extractors(name, out).items():
            times[tool].append(timed(command, out, name, size))
    med = {tool: statistics.median(values) for tool, values in times.items()}
    print('%-26s %7.2f %7.2f %7.2f %7.2f %10.2f %10.2f %9.2f' % (
        label, med['atv'], med['unzip'], med['bsdtar'], med['loop'], med['atv'] / med['unzip'],
        med['atv'] / med['bsdtar'], med['atv'] / med['loop']), flush=True)
    spreads.append((label, times))
    sh('rm -rf ' + out)

print('\nevery run, in the order run (s)')
for label, times in spreads:
    print('  ' + label)
    for tool, values in times.items():
        print('    %-7s %s' % (tool, ' '.join('%.2f' % v for v in values)))

if 'z' not in wanted:
    sys.exit(0)
sh('head -c 1G /dev/zero > zero.bin && zip -q zero.zip zero.bin && rm zero.bin')
print('\npeak RSS extracting one 1 GB entry of zeros (MB, median of %d)' % runs)
rss = {tool: [] for tool in TOOLS}
for _ in range(runs):
    for tool, command in extractors('zero.zip', scratch + '/out').items():
        sh('rm -rf out')
        result = subprocess.run('/usr/bin/time -f %M sh -c "' + command + '" 2>&1 >/dev/null | tail -1',
                                shell=True, check=True, capture_output=True, text=True)
        rss[tool].append(int(result.stdout.strip().splitlines()[-1]) / 1024)
print('  ' + '  '.join('%s %.1f' % (tool, statistics.median(v)) for tool, v in rss.items()))
