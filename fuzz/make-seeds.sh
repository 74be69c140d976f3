#!/bin/sh
# Writes the seed corpora of the fuzz targets: the real-producer fixtures of
# the tests, and small built files of the layouts no tool writes any more.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
seeds="$root/fuzz/seeds"
fx="$root/tests/fixtures/sdf"
rm -rf "$seeds"
for t in wav snd ils csre mat lst headerless sndfile tsd cochlear detect parameter_file png_deflate; do mkdir -p "$seeds/fuzz_$t"; done
cp "$root/examples/demo.mrp" "$seeds/fuzz_parameter_file/demo.mrp"
printf 'aronum=2\nplot 1 1 5 1 5 3\nmsgang=90\nmxtnt=1\n2.5 7.5 "Speech %%1 %%0 %%d %%p %%%%"\n; comment\ncontrast=0.7 ; darker\nwindwidth=12.5\n' \
    > "$seeds/fuzz_parameter_file/annotation.mrp"
cat > "$seeds/fuzz_parameter_file/raster.mrp" <<'EOF'
; long diagonals, lines off the page edges and text near them
plot 0 0 10 7.9
plot -1 4 3 -2 11 9
aronum=1
plot 0.01 7.99 10.4 0.01
msgang=45
msgsiz=0.5
0.02 0.02 "edge"
10 7.5 "far right"
msgang=0
msgsiz=0.05
5 4 "tiny"
EOF
cp "$fx"/wav-*.wav "$seeds/fuzz_wav/"
cp "$fx"/au-*.au "$seeds/fuzz_snd/"
cp "$fx"/mat-*.mat "$seeds/fuzz_mat/"
cp "$fx"/flac-*.flac "$fx"/aif*-*.aif* "$fx"/ogg-*.ogg "$fx/opus-overs.opus" "$fx"/mp3-*.mp3 "$fx"/caf-*.caf "$fx"/w64-*.w64 \
    "$fx/paf-s24.paf" "$fx/sds-s16.sds" "$seeds/fuzz_sndfile/"
cp "$fx/wav-s16-list.wav" "$fx/au-mulaw.au" "$fx/mat-s16.mat" "$fx/flac-s16.flac" "$fx/wav-s16-rf64.wav" \
    "$fx/wav-s16-ils-word.wav" "$fx/mat-none.mat" "$seeds/fuzz_detect/"
/usr/bin/python3 - "$seeds" <<'PY'
import struct, sys
seeds = sys.argv[1]
def w(target, name, data):
    open(f'{seeds}/fuzz_{target}/{name}', 'wb').write(data)
samples = struct.pack('<200h', *range(-100, 100))

def ils(big=False, token=False):
    o = '>' if big else '<'
    h = bytearray(512)
    struct.pack_into(o + 'h', h, 120, 4)          # rate exponent
    struct.pack_into(o + 'h', h, 122, 1)          # rate mantissa: 10000
    struct.pack_into(o + 'h', h, 124, -32000)
    if token:
        struct.pack_into(o + 'h', h, 126, 11111)
        struct.pack_into(o + 'h', h, 10, 2)       # directory at byte 1536
    body = struct.pack(o + '200h', *range(-100, 100))
    if token:
        body += bytes(1536 - 512 - len(body)) + struct.pack(o + '4h', 1, 50, 0, 0)
    return bytes(h) + body
w('ils', 'ils-le', b'\x01' + ils())
w('ils', 'ils-be', b'\x01' + ils(big=True))
w('ils', 'tok-le', b'\x02' + ils(token=True))
w('ils', 'tok-be', b'\x03' + ils(big=True, token=True))
w('detect', 'ils', ils(token=True))

csre = bytearray(516)
csre[0:7] = b'CSRE40\0'
struct.pack_into('<i', csre, 8, 200)
struct.pack_into('<f', csre, 24, 10.0)
w('csre', 'csre', bytes(csre) + samples)
w('detect', 'csre', bytes(csre) + samples)

def mat_be():
    d = struct.pack('>5i', 1000, 1, 1, 0, 5) + b'rate\0' + struct.pack('>d', 8000.0)
    d += struct.pack('>5i', 1000, 1, 50, 0, 2) + b'x\0' + struct.pack('>50d', *[i / 100 for i in range(50)])
    return d
w('mat', 'mat-be', mat_be())

def wav(form, bits, align, channels, tag=1, frames=64):
    big = form == b'RIFX'
    o = '>' if big else '<'
    container = align // channels
    data = bytes((i * 37) & 0xFF for i in range(frames * align))
    fmt = struct.pack(o + 'HHIIHH', tag, channels, 8000, 8000 * align, align, bits)
    body = b'WAVE' + b'fmt ' + struct.pack(o + 'I', len(fmt)) + fmt
    if form in (b'RF64', b'BW64'):
        ds64 = struct.pack('<QQQI', 0, len(data), frames, 0)
        body = b'WAVE' + b'ds64' + struct.pack('<I', len(ds64)) + ds64 + body[4:]
        size = 0xFFFFFFFF
    else:
        size = len(data)
    body += b'data' + struct.pack(o + 'I', size) + data
    return form + struct.pack(o + 'I', len(body)) + body
w('wav', 'wav-12-in-2', wav(b'RIFF', 12, 2, 1))
w('wav', 'wav-20-in-3-stereo', wav(b'RIFF', 20, 6, 2))
w('wav', 'wav-48-in-6', wav(b'RIFF', 48, 6, 1))
w('wav', 'wav-64', wav(b'RIFF', 64, 8, 1))
w('wav', 'rifx-20-in-3', wav(b'RIFX', 20, 3, 1))
w('wav', 'bw64-s16', wav(b'BW64', 16, 2, 1))
w('wav', 'wav-alaw', wav(b'RIFF', 8, 1, 1, tag=6))

w('lst', 'ints', b'; rate=8000\n1\n-2\n3\n, 4\nx\n')
w('lst', 'fractions', b'0.5\n-1.0\n0.25\n0.001, 12\n; rate=16000\n')
w('detect', 'lst', b'0.5\n-1.0\n')

w('headerless', 'plain', b'\x00\x00\x00' + samples)
w('headerless', 'head-tail', b'\x02\x01\x01' + samples)

def tsd(big=False, steps=3, n=4):
    o = '>' if big else '<'
    h = bytearray(984)
    h[0:4] = b'tsd\0' if big else b'\x00dst'
    struct.pack_into(o + 'h', h, 4, 984)
    struct.pack_into(o + 'h', h, 12, 1)
    h[16:16 + 10] = b'speech.wav'
    struct.pack_into(o + 'f', h, 96, 0.0001)
    struct.pack_into(o + '3f', h, 108, 0.1654, 2.1, 0.88)
    struct.pack_into(o + 'i', h, 140, 10)
    struct.pack_into(o + 'i', h, 148, steps)
    struct.pack_into(o + 'h', h, 154, n)
    recs = struct.pack(o + f'{steps * n}f', *[float(i) for i in range(steps * n)])
    return bytes(h) + recs
w('tsd', 'tsd-le', tsd())
w('tsd', 'tsd-be', tsd(big=True))
w('detect', 'tsd', tsd())

# A cochlear model's output: 16 channels on the usual map, 40 steps of 1 ms
# (the stimulus path is replaced by the target), with the two settings bytes.
import math
def cochlear(big=False, settings=b'\0\0', steps=40, n=17):
    o = '>' if big else '<'
    h = bytearray(984)
    h[0:4] = b'tsd\0' if big else b'\x00dst'
    struct.pack_into(o + 'h', h, 4, 984)
    struct.pack_into(o + 'h', h, 12, 1)
    struct.pack_into(o + 'f', h, 96, 0.000125)
    struct.pack_into(o + '3f', h, 108, 0.1654, 0.021, 0.88)
    struct.pack_into(o + 'i', h, 140, 8)
    struct.pack_into(o + 'i', h, 148, steps)
    struct.pack_into(o + 'h', h, 154, n)
    h[160:162] = settings
    vals = []
    for s in range(steps):
        vals.append(math.sin(s / 3.0))
        vals += [math.exp(-((c - 8 - 4 * math.sin(s / 7.0)) ** 2) / 4.0) for c in range(1, n)]
    return bytes(h) + struct.pack(o + f'{steps * n}f', *vals)
w('cochlear', 'le', cochlear())
w('cochlear', 'be-pages-raster', cochlear(big=True, settings=b'\x09\x10'))
w('cochlear', 'limited-floor', cochlear(settings=b'\x34\x0a'))
# PNG deflate: row length - 1 (2 bytes, little-endian), window bits - 9
# (bit 7: the body is runs), batch size in 256 bytes (0: the page writer's),
# repeats - 1 (2 bytes), then the body: bytes, or pairs of value and run
# length - 1.
import random
rng = random.Random(7)
def deflate(row, window, batch, repeats, body, runs=False):
    return struct.pack('<HBBH', row - 1, window - 9 | (0x80 if runs else 0), batch, repeats - 1) + body
def runs(pairs):
    return b''.join(bytes([v, n - 1]) for v, n in pairs)
page_row = bytes([2]) + bytes(600) + bytes(rng.choice([0, 0, 0, 1, 255]) for _ in range(2000)) + bytes(550)
w('png_deflate', 'page-rows', deflate(len(page_row), 15, 0, 40, page_row * 3))
w('png_deflate', 'noise-small-window', deflate(100, 9, 0, 10, bytes(rng.randrange(256) for _ in range(2000))))
w('png_deflate', 'runs-at-the-limits', deflate(258, 12, 0, 3, bytes([5]) * 258 + bytes([5, 6, 6, 6, 7, 7]) + bytes([8]) * 259))
# A row of a page 10000 pixels wide: margins, strips of levels, a frame;
# about seven batches of rows.
strips = [(rng.randrange(1, 255), rng.randrange(1, 40)) for _ in range(400)]
wide = [(2, 1), (0, 256), (0, 144), (255, 3)] + strips + [(255, 3), (0, 256)]
wide += [(0, 256)] * ((10001 - sum(n for _, n in wide)) // 256)
w('png_deflate', 'wide-page-rows', deflate(10001, 15, 0, 40, runs(wide), runs=True))
# Batches of one row: every row refills the held bytes.
w('png_deflate', 'small-batches', deflate(300, 15, 1, 20, runs((rng.randrange(4), rng.randrange(1, 200)) for _ in range(150)), runs=True))
# A block of 16383 symbols that ends 258 bytes before the end of a batch,
# where the compressor waits for the next row: literals 1 and 3, with runs
# of zeros before that put the block's end there, and zeros after it.
def block_at_batch_end(row):
    end = 65536 // row * row - 258
    saved = end % 16383
    s = bytearray((1, 3) * ((65536 // row + 1) * row // 2 + 1))[:(65536 // row + 1) * row]
    p = 0
    for n in [257] * (saved // 257) + ([saved % 257] if saved % 257 else []):
        s[p + 1:p + n + 3] = bytes(n + 2)
        p += n + 3
    s[end:end + 8] = bytes(8)
    return bytes(s)
w('png_deflate', 'block-at-batch-end', deflate(1000, 15, 0, 1, block_at_batch_end(1000)))
w('png_deflate', 'block-at-small-batch-end', deflate(300, 15, 1, 200, bytes(217) + bytes((1, 3) * 41 + (1,))))
PY
echo "seeds written to $seeds"
