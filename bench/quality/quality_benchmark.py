#!/usr/bin/python3
"""How close unveil-cli and the tools a photographer would reach for come to
the true scene under a known layer.

Real photographs (from Debian's python3-skimage and plasma-workspace-wallpapers
packages) are the true scenes J. Each is veiled in linear light with the
exact sRGB curve: an additive layer I = t*J + (1 - t)*A, or a filter
I = F*J; the veiled picture is saved as a 16-bit PNG and as a JPEG of
quality 92 (4:2:0, as cameras write). Every method recovers the scene from
the veiled file alone; the result is scored by per-pixel CIEDE2000 (D65,
scikit-image) against the true scene, leaving out pixels that are clipped
(a channel at 0 or at its maximum) in the veiled file, which no method can
give back.

Each veiled picture is measured as it is (the plain scene) and with a few
clipped specks (the specks scene): 3 x 3 pixels set to 0 and to the maximum
in every channel after the veil and before encoding, as a camera clips a
light, a glint or a dead pixel; the specks and a margin around them are
left out of the score. The cards scene holds a white card and a black card
(the scene's own 1 and 0) laid before the veil, as on a copy stand: their
means through the veil are the layer's own white and black, measured by
--white-area and --black-area at the depth the file is read at; the cards
and a margin around them are left out of the score.

unveil-cli runs with --depth 16, which reads a JPEG at its full depth; the
rows "JPEG read at 8 bits" run without it, the rows "the true layer
typed" give the layer's own white and black as whole codes of the file, and
the rows "card areas" measure them on the cards.

    bench/quality/quality_benchmark.py UNVEIL_CLI WORK_DIR [--json FILE]
        [--photos a,b] [--layers a,b] [--scenes plain,specks,cards]
        [--encodings png16,jpeg92] [--methods TEXT,TEXT] [--reuse]

Prints one table per layer kind, scene and input kind: per method, the mean
over the inputs of each input's mean difference, the mean of each input's
95th percentile, and the worst input's mean. The options run a subset for
quick trials (--methods keeps the methods whose name holds one of the
texts; --reuse keeps the veiled files a run before wrote).
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import zlib

import numpy as np
from skimage import color, io, transform

SKIMAGE_DATA = "/usr/lib/python3/dist-packages/skimage/data"
WALLPAPERS = "/usr/share/wallpapers"

# name, kind of scene, file, licence. The wallpapers are scaled to 960 pixels
# wide so that every scene weighs alike and the run stays short.
SCENES = [
    ("astronaut", "portrait", f"{SKIMAGE_DATA}/astronaut.png", "public domain (NASA)"),
    ("coffee", "indoor", f"{SKIMAGE_DATA}/coffee.png", "CC0 (Rachel Michetti)"),
    ("chelsea", "close-up", f"{SKIMAGE_DATA}/chelsea.png", "CC0 (Stefan van der Walt)"),
    ("rocket", "low-key, clipped lights", f"{SKIMAGE_DATA}/rocket.jpg", "public domain (SpaceX)"),
    ("hubble", "low-key", f"{SKIMAGE_DATA}/hubble_deep_field.jpg", "public domain (NASA)"),
    ("evening-glow", "landscape, clipped sky",
     f"{WALLPAPERS}/EveningGlow/contents/images/2560x1600.jpg", "LGPL-3 (Ian Hex)"),
    ("cold-ripple", "high-key",
     f"{WALLPAPERS}/ColdRipple/contents/images/2560x1600.jpg", "LGPL-3 (Risto Saukonpää)"),
    ("path", "landscape, forest",
     f"{WALLPAPERS}/Path/contents/images/2560x1600.jpg", "LGPL-3 (Risto Saukonpää)"),
]
SCENE_WIDTH = 960

# Layers in linear light: (name, kind, parameters).
LAYERS = [
    ("haze-blue-0.6", "additive", (0.6, (0.75, 0.85, 1.0))),
    ("haze-grey-0.8", "additive", (0.8, (0.9, 0.9, 0.9))),
    ("cast-amber-0.7", "additive", (0.7, (1.0, 0.7, 0.3))),
    ("filter-amber", "multiplicative", (1.0, 0.72, 0.4)),
    ("filter-blue", "multiplicative", (0.55, 0.75, 1.0)),
    ("filter-green", "multiplicative", (0.7, 0.9, 0.6)),
]

ENCODINGS = ["png16", "jpeg92"]
CLIP_SETTINGS = ["0", "0.1", "0.5", "auto"]

# The scenes each veiled photograph is measured in: as it is, with clipped
# specks, and with a white and a black card. Eight specks of 3 x 3 pixels,
# four at 0 and four at the maximum, are 0.008 % to 0.05 % of the pictures'
# pixels; the margin around each (a JPEG macroblock) is where its
# compression reaches, and the cards take the same margin.
SCENE_KINDS = ["plain", "specks", "cards"]
SPECKS = 8
SPECK_SIDE = 3
SPECK_MARGIN = 16

# The cards scene's white and black cards: 64 x 64 pixels each near the
# top-left corner, on JPEG's 16-pixel grid, their top-left (row, column).
# The areas measured are their inner 48 x 48, clear of the ringing that
# compression lays along their edges. A card as a camera sees it carries the
# sensor's noise (here 1 code of 8 bits, laid after the veil): a card of one
# value throughout would give every block of it the same compression error,
# which its mean could not average away.
CARDS = {"white": (32, 32), "black": (32, 112)}
CARD_SIDE = 64
CARD_INSET = 8
CARD_NOISE = 1 / 255


def srgb_to_linear(v):
    return np.where(v <= 0.04045, v / 12.92, ((v + 0.055) / 1.055) ** 2.4)


def linear_to_srgb(v):
    v = np.clip(v, 0.0, 1.0)
    return np.where(v <= 0.0031308, v * 12.92, 1.055 * v ** (1 / 2.4) - 0.055)


def write_ppm(path, srgb, maximum):
    """srgb in 0..1 as a binary PPM of 8 bits (maximum 255) or 16 (65535),
    each value rounded to the nearest."""
    samples = np.round(np.clip(srgb, 0, 1) * maximum).astype(">u2" if maximum > 255 else "u1")
    with open(path, "wb") as f:
        f.write(b"P6 %d %d %d\n" % (srgb.shape[1], srgb.shape[0], maximum))
        f.write(samples.tobytes())


def read_picture(path):
    """Any picture file as sRGB values 0..1, through ImageMagick's 16-bit PPM
    (which keeps 8-bit values exact: v * 257)."""
    ppm = subprocess.run(["convert", path, "-depth", "16", "ppm:-"], check=True,
                         capture_output=True).stdout
    header, offset = [], 0
    while len(header) < 4:
        while ppm[offset:offset + 1].isspace():
            offset += 1
        end = offset
        while not ppm[end:end + 1].isspace():
            end += 1
        header.append(ppm[offset:end])
        offset = end
    offset += 1
    width, height = int(header[1]), int(header[2])
    samples = np.frombuffer(ppm, dtype=">u2", count=width * height * 3, offset=offset)
    return samples.reshape(height, width, 3).astype(np.float64) / 65535


def load_scene(path):
    picture = io.imread(path)[..., :3].astype(np.float64) / 255
    if picture.shape[1] > SCENE_WIDTH:
        height = round(picture.shape[0] * SCENE_WIDTH / picture.shape[1])
        picture = transform.resize(picture, (height, SCENE_WIDTH), anti_aliasing=True)
    # The true scene is what the files hold: 8-bit sRGB.
    return np.round(picture * 255) / 255


def veil(scene_srgb, kind, parameters):
    linear = srgb_to_linear(scene_srgb)
    if kind == "additive":
        t, colour = parameters
        veiled = t * linear + (1 - t) * np.array(colour)
    else:
        veiled = linear * np.array(parameters)
    return linear_to_srgb(veiled)


def speck_places(photo, shape):
    """The top-left corners of the photo's specks and whether each is dark,
    the same in every layer and on every run."""
    generator = np.random.default_rng(zlib.crc32(photo.encode()))
    height, width = shape[:2]
    ys = generator.integers(SPECK_MARGIN, height - SPECK_MARGIN - SPECK_SIDE, SPECKS)
    xs = generator.integers(SPECK_MARGIN, width - SPECK_MARGIN - SPECK_SIDE, SPECKS)
    return [(int(y), int(x), index % 2 == 0) for index, (y, x) in enumerate(zip(ys, xs))]


def add_specks(photo, veiled):
    specked = veiled.copy()
    for y, x, dark in speck_places(photo, veiled.shape):
        specked[y:y + SPECK_SIDE, x:x + SPECK_SIDE] = 0.0 if dark else 1.0
    return specked


def add_cards(scene):
    carded = scene.copy()
    for name, (y, x) in CARDS.items():
        carded[y:y + CARD_SIDE, x:x + CARD_SIDE] = 1.0 if name == "white" else 0.0
    return carded


def add_card_noise(photo, veiled):
    """The sensor's noise on the veiled cards, the same on every run."""
    generator = np.random.default_rng(zlib.crc32(photo.encode()))
    noisy = veiled.copy()
    for y, x in CARDS.values():
        card = noisy[y:y + CARD_SIDE, x:x + CARD_SIDE]
        card += generator.normal(0.0, CARD_NOISE, card.shape)
    return np.clip(noisy, 0.0, 1.0)


def card_margins(shape):
    """Where the cards and their margins lie."""
    return margins_around(shape, CARDS.values(), CARD_SIDE)


def card_area(name):
    """unveil-cli's X,Y,W,H of a card's inner part."""
    y, x = CARDS[name]
    side = CARD_SIDE - 2 * CARD_INSET
    return f"{x + CARD_INSET},{y + CARD_INSET},{side},{side}"


def speck_margins(photo, shape):
    """Where the specks and their margins lie."""
    return margins_around(shape, [(y, x) for y, x, _ in speck_places(photo, shape)], SPECK_SIDE)


def margins_around(shape, corners, side):
    """Squares of `side` at these top-left (row, column) corners, each with
    the margin a JPEG's macroblock spreads it over."""
    covered = np.zeros(shape[:2], dtype=bool)
    for y, x in corners:
        covered[max(y - SPECK_MARGIN, 0):y + side + SPECK_MARGIN,
                max(x - SPECK_MARGIN, 0):x + side + SPECK_MARGIN] = True
    return covered


# --- the methods: each writes a result file from the veiled file ----------


def unveil_cli(cli, layer_kind, arguments, veiled_path, out_path):
    """unveil-cli's inversion of the veiled file with these options: its JSON
    report, or None where it failed."""
    result = subprocess.run([cli, layer_kind, *arguments, "--json", veiled_path, out_path],
                            capture_output=True, text=True)
    if result.returncode != 0:
        return None
    return json.loads(result.stdout.splitlines()[-1]) if result.stdout else {}


def unveil_clip_method(cli, clip, depth_arguments):
    """The points found by the --clip rule; without --depth 16 a JPEG is
    inverted as its codec stores it, at 8 bits."""
    def run(layer_kind, veiled_path, out_path):
        return unveil_cli(cli, layer_kind, ["--clip", clip, *depth_arguments], veiled_path,
                          out_path)
    return run


def true_points(layer_name, maximum):
    """The veiled white and black of the layer, as whole codes of the file."""
    kind, parameters = next((k, p) for name, k, p in LAYERS if name == layer_name)
    if kind == "additive":
        transparency, colour = parameters[0], np.array(parameters[1])
        white = linear_to_srgb(transparency + (1 - transparency) * colour)
        black = linear_to_srgb((1 - transparency) * colour)
    else:
        white, black = linear_to_srgb(np.array(parameters)), np.zeros(3)
    return [",".join(str(int(round(v * maximum))) for v in point) for point in (white, black)]


def unveil_true_layer_method(cli, depth_arguments):
    """The layer's own points typed, at the file's depth (a JPEG's 8 bits)."""
    def run(layer_kind, veiled_path, out_path):
        layer_name = next(name for name, _, _ in LAYERS if f".{name}." in os.path.basename(veiled_path))
        white, black = true_points(layer_name, 255 if veiled_path.endswith(".jpg") else 65535)
        return unveil_cli(cli, layer_kind, ["--white", white, "--black", black, *depth_arguments],
                          veiled_path, out_path)
    return run


def unveil_card_method(cli, depth_arguments):
    """The points measured on the scene's cards, at the depth the file is
    read at (a JPEG's full depth with --depth 16, else its 8 bits)."""
    def run(layer_kind, veiled_path, out_path):
        return unveil_cli(cli, layer_kind, ["--white-area", card_area("white"), "--black-area",
                                            card_area("black"), *depth_arguments],
                          veiled_path, out_path)
    return run


def imagemagick_method(arguments, linear):
    def run(layer_kind, veiled_path, out_path):
        command = ["convert", veiled_path, "-depth", "16"]
        if linear:
            command += ["-colorspace", "RGB"]
        command += arguments
        if linear:
            command += ["-colorspace", "sRGB"]
        subprocess.run(command + ["-depth", "16", out_path], check=True)
        return {}
    return run


def balance_method(gains_of):
    """Per-channel gains in linear light from the veiled picture itself."""
    def run(layer_kind, veiled_path, out_path):
        veiled = read_picture(veiled_path)
        linear = srgb_to_linear(veiled)
        write_ppm(out_path + ".ppm", linear_to_srgb(linear * gains_of(linear)), 65535)
        subprocess.run(["convert", out_path + ".ppm", out_path], check=True)
        os.remove(out_path + ".ppm")
        return {}
    return run


def grey_world_gains(linear):
    means = linear.reshape(-1, 3).mean(axis=0)
    return means.mean() / means


def white_patch_gains(linear):
    return 1 / np.maximum(linear.reshape(-1, 3).max(axis=0), 1e-6)


def methods(cli):
    """(name, the layer kind it serves or "all", the scene kinds it runs on,
    method). The cards scene is for the routes that take the layer from
    the cards or as typed; the finders are measured on the other two."""
    found = ("plain", "specks")
    listed = [(f"unveil-cli --clip {clip}", "all", found,
               unveil_clip_method(cli, clip, ["--depth", "16"])) for clip in CLIP_SETTINGS]
    listed.append(("unveil-cli --clip auto, JPEG read at 8 bits", "all", found,
                   unveil_clip_method(cli, "auto", [])))
    listed.append(("unveil-cli, the true layer typed", "all", SCENE_KINDS,
                   unveil_true_layer_method(cli, ["--depth", "16"])))
    listed.append(("unveil-cli, the true layer typed, JPEG read at 8 bits", "all", SCENE_KINDS,
                   unveil_true_layer_method(cli, [])))
    listed.append(("unveil-cli, card areas", "all", ("cards",),
                   unveil_card_method(cli, ["--depth", "16"])))
    listed.append(("unveil-cli, card areas, JPEG read at 8 bits", "all", ("cards",),
                   unveil_card_method(cli, [])))
    for space, linear in (("sRGB", False), ("linear", True)):
        listed.append((f"magick -auto-level ({space})", "all", found,
                       imagemagick_method(["-auto-level"], linear)))
        for share in ("0.1%", "1%"):
            listed.append((f"magick -channel RGB -contrast-stretch {share} ({space})", "all", found,
                           imagemagick_method(["-channel", "RGB", "-contrast-stretch", share],
                                              linear)))
    listed.append(("grey world (linear)", "multiplicative", found,
                   balance_method(grey_world_gains)))
    listed.append(("white patch (linear)", "multiplicative", found,
                   balance_method(white_patch_gains)))
    return listed


# --- scoring ----------------------------------------------------------------


def scored_pixels(photo, scene_kind, veiled):
    """The pixels a method can give back: none clipped in the veiled file,
    none under a speck or a card or their margins."""
    kept = ~((veiled <= 0) | (veiled >= 1)).any(axis=2)
    if scene_kind == "specks":
        kept &= ~speck_margins(photo, veiled.shape)
    if scene_kind == "cards":
        kept &= ~card_margins(veiled.shape)
    return kept


def score(truth_lab, result_srgb, kept):
    differences = color.deltaE_ciede2000(truth_lab, color.rgb2lab(result_srgb))
    kept_differences = differences[kept]
    return float(kept_differences.mean()), float(np.percentile(kept_differences, 95))


def prepare(work, selection, reuse):
    """Writes the selected veiled inputs; returns (photo, layer, kind, scene
    kind, encoding, path) for each."""
    inputs = []
    os.makedirs(work, exist_ok=True)
    for photo, _, path, _ in SCENES:
        if photo not in selection["photos"]:
            continue
        truth_path = f"{work}/{photo}.truth.ppm"
        scene = None
        if not (reuse and os.path.exists(truth_path)):
            scene = load_scene(path)
            write_ppm(truth_path, scene, 65535)
        for layer_name, kind, parameters in LAYERS:
            if layer_name not in selection["layers"]:
                continue
            for scene_kind in selection["scenes"]:
                base = f"{work}/{photo}.{layer_name}.{scene_kind}"
                written = {"png16": base + ".png16.png", "jpeg92": base + ".jpeg92.jpg"}
                wanted = [e for e in ENCODINGS if e in selection["encodings"]]
                if not (reuse and all(os.path.exists(written[e]) for e in wanted)):
                    if scene is None:
                        scene = load_scene(path)
                    veiled = veil(add_cards(scene) if scene_kind == "cards" else scene, kind,
                                  parameters)
                    if scene_kind == "specks":
                        veiled = add_specks(photo, veiled)
                    if scene_kind == "cards":
                        veiled = add_card_noise(photo, veiled)
                    write_ppm(base + ".ppm", veiled, 65535)
                    subprocess.run(["convert", base + ".ppm", written["png16"]], check=True)
                    # The JPEG is encoded from the veiled scene rounded to 8
                    # bits, as a camera holds it: ImageMagick's own -depth 8
                    # drops the fraction instead, which would lay half a code
                    # of bias under every JPEG input.
                    write_ppm(base + ".ppm", veiled, 255)
                    subprocess.run(["convert", base + ".ppm", "-quality", "92",
                                    "-sampling-factor", "2x2", written["jpeg92"]], check=True)
                    os.remove(base + ".ppm")
                for encoding in wanted:
                    inputs.append((photo, layer_name, kind, scene_kind, encoding, written[encoding]))
    return inputs


def run_input(cli, work, item, method_texts):
    photo, layer_name, kind, scene_kind, encoding, path = item
    truth = read_picture(f"{work}/{photo}.truth.ppm")
    truth_lab = color.rgb2lab(truth)
    veiled = read_picture(path)
    kept = scored_pixels(photo, scene_kind, veiled)
    rows = []
    for index, (method_name, applies_to, scene_kinds, method) in enumerate(methods(cli)):
        if (applies_to not in ("all", kind) or scene_kind not in scene_kinds
                or not chosen(method_name, method_texts)):
            continue
        out_path = f"{path}.method{index}.png"
        report = method(kind, path, out_path)
        if report is None:
            rows.append((method_name, float("nan"), float("nan"), None))
            continue
        result = read_picture(out_path)
        os.remove(out_path)
        mean, p95 = score(truth_lab, result, kept)
        rows.append((method_name, mean, p95, report.get("found_on") if report else None))
    return item, rows


def chosen(method_name, method_texts):
    return method_texts is None or any(text in method_name for text in method_texts)


def listed(text, every):
    """A comma-separated option's names, each one of `every`."""
    if text is None:
        return list(every)
    names = text.split(",")
    unknown = [name for name in names if name not in every]
    if unknown:
        sys.exit(f"unknown: {', '.join(unknown)}; known: {', '.join(every)}")
    return names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("work")
    parser.add_argument("--json", help="every input's scores, as one JSON document")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--photos", help="the photographs to veil (default: all)")
    parser.add_argument("--layers", help="the layers to lay (default: all)")
    parser.add_argument("--scenes", help="plain, specks, cards (default: all three)")
    parser.add_argument("--encodings", help="png16, jpeg92 or both (default: both)")
    parser.add_argument("--methods", help="the methods whose name holds one of these texts")
    parser.add_argument("--reuse", action="store_true",
                        help="keep the veiled files a run before wrote in WORK_DIR")
    arguments = parser.parse_args()

    selection = {
        "photos": listed(arguments.photos, [scene[0] for scene in SCENES]),
        "layers": listed(arguments.layers, [layer[0] for layer in LAYERS]),
        "scenes": listed(arguments.scenes, SCENE_KINDS),
        "encodings": listed(arguments.encodings, ENCODINGS),
    }
    method_texts = arguments.methods.split(",") if arguments.methods else None
    inputs = prepare(arguments.work, selection, arguments.reuse)
    results = []
    with concurrent.futures.ProcessPoolExecutor(arguments.jobs) as pool:
        futures = [pool.submit(run_input, arguments.cli, arguments.work, item, method_texts)
                   for item in inputs]
        for future in concurrent.futures.as_completed(futures):
            results.append(future.result())
            print(f"\r{len(results)}/{len(inputs)} inputs", end="", file=sys.stderr)
    print(file=sys.stderr)

    table = {}
    for (photo, layer, kind, scene_kind, encoding, _), rows in results:
        for method_name, mean, p95, _ in rows:
            table.setdefault((kind, scene_kind, encoding, method_name), []).append((mean, p95))
    for kind in ("additive", "multiplicative"):
        layers = sum(1 for layer in LAYERS if layer[1] == kind and layer[0] in selection["layers"])
        for scene_kind in selection["scenes"]:
            for encoding in selection["encodings"]:
                if not layers:
                    continue
                print(f"\n{kind} layers, {scene_kind} scene, {encoding} inputs "
                      f"({len(selection['photos'])} photos x {layers} layers): mean CIEDE2000")
                print(f"  {'method':58} {'mean':>6} {'p95':>6} {'worst':>6}")
                for method_name, _, _, _ in methods(arguments.cli):
                    entries = table.get((kind, scene_kind, encoding, method_name))
                    if not entries:
                        continue
                    means = np.array([e[0] for e in entries])
                    p95s = np.array([e[1] for e in entries])
                    print(f"  {method_name:58} {np.nanmean(means):6.2f} {np.nanmean(p95s):6.2f} "
                          f"{np.nanmax(means):6.2f}")
    if arguments.json:
        with open(arguments.json, "w") as f:
            json.dump([{"photo": p, "layer": l, "kind": k, "scene": s, "encoding": e,
                        "scores": [{"method": m, "mean": a, "p95": b, "found_on": c}
                                   for m, a, b, c in rows]}
                       for (p, l, k, s, e, _), rows in results], f, indent=1)


if __name__ == "__main__":
    main()
