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

    bench/quality/quality_benchmark.py UNVEIL_CLI WORK_DIR [--json FILE]

unveil-cli runs with --depth 16, which reads a JPEG at its full depth; the
rows "JPEG read at 8 bits" run without it, and the rows "the true layer
typed" give the layer's own white and black as whole codes of the file.

Prints one table per layer kind: per method and input kind, the mean over
the inputs of each input's mean difference, the mean of each input's 95th
percentile, and the worst input's mean.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys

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
CLIP_SETTINGS = ["0", "0.01", "0.1", "0.5", "1", "auto"]


def srgb_to_linear(v):
    return np.where(v <= 0.04045, v / 12.92, ((v + 0.055) / 1.055) ** 2.4)


def linear_to_srgb(v):
    v = np.clip(v, 0.0, 1.0)
    return np.where(v <= 0.0031308, v * 12.92, 1.055 * v ** (1 / 2.4) - 0.055)


def write_ppm16(path, srgb):
    """srgb in 0..1 as a 16-bit binary PPM."""
    samples = np.round(np.clip(srgb, 0, 1) * 65535).astype(">u2")
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 65535\n" % (srgb.shape[1], srgb.shape[0]))
        f.write(samples.tobytes())


def read_picture(path):
    """Any picture file as sRGB values 0..1 and its channel maximum, through
    ImageMagick's 16-bit PPM (which keeps 8-bit values exact: v * 257)."""
    depth = subprocess.run(["identify", "-format", "%z", path], check=True,
                           capture_output=True, text=True).stdout.strip()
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
    return samples.reshape(height, width, 3).astype(np.float64) / 65535, int(depth)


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


# --- the methods: each writes a result file from the veiled file ----------


def unveil_method(cli, clip):
    def run(layer_kind, veiled_path, out_path):
        result = subprocess.run(
            [cli, layer_kind, "--clip", clip, "--depth", "16", "--json", veiled_path, out_path],
            capture_output=True, text=True)
        report = json.loads(result.stdout.splitlines()[-1]) if result.stdout else {}
        return report if result.returncode == 0 else None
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
        result = subprocess.run([cli, layer_kind, "--white", white, "--black", black,
                                 *depth_arguments, "--json", veiled_path, out_path],
                                capture_output=True, text=True)
        return {} if result.returncode == 0 else None
    return run


def unveil_8bit_method(cli, clip):
    """A JPEG as its codec stores it, inverted at 8 bits (without --depth 16)."""
    def run(layer_kind, veiled_path, out_path):
        result = subprocess.run([cli, layer_kind, "--clip", clip, "--json", veiled_path, out_path],
                                capture_output=True, text=True)
        return {} if result.returncode == 0 else None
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
        veiled, _ = read_picture(veiled_path)
        linear = srgb_to_linear(veiled)
        write_ppm16(out_path + ".ppm", linear_to_srgb(linear * gains_of(linear)))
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
    listed = [(f"unveil-cli --clip {clip}", "all", unveil_method(cli, clip)) for clip in CLIP_SETTINGS]
    listed.append(("unveil-cli --clip auto, JPEG read at 8 bits", "all", unveil_8bit_method(cli, "auto")))
    listed.append(("unveil-cli, the true layer typed", "all",
                   unveil_true_layer_method(cli, ["--depth", "16"])))
    listed.append(("unveil-cli, the true layer typed, JPEG read at 8 bits", "all",
                   unveil_true_layer_method(cli, [])))
    for space, linear in (("sRGB", False), ("linear", True)):
        listed.append((f"magick -auto-level ({space})", "all", imagemagick_method(["-auto-level"], linear)))
        for share in ("0.1%", "1%"):
            listed.append((f"magick -channel RGB -contrast-stretch {share} ({space})", "all",
                           imagemagick_method(["-channel", "RGB", "-contrast-stretch", share], linear)))
    listed.append(("grey world (linear)", "multiplicative", balance_method(grey_world_gains)))
    listed.append(("white patch (linear)", "multiplicative", balance_method(white_patch_gains)))
    return listed


# --- scoring ----------------------------------------------------------------


def score(truth_srgb, result_srgb, veiled, maximum):
    clipped = ((veiled <= 0) | (veiled >= 1)).any(axis=2)
    differences = color.deltaE_ciede2000(color.rgb2lab(truth_srgb), color.rgb2lab(result_srgb))
    kept = differences[~clipped]
    return float(kept.mean()), float(np.percentile(kept, 95))


def prepare(work):
    """Writes the veiled inputs; returns (scene, layer, kind, encoding, path)."""
    inputs = []
    os.makedirs(work, exist_ok=True)
    for scene_name, _, path, _ in SCENES:
        scene = load_scene(path)
        write_ppm16(f"{work}/{scene_name}.truth.ppm", scene)
        for layer_name, kind, parameters in LAYERS:
            base = f"{work}/{scene_name}.{layer_name}"
            write_ppm16(base + ".ppm", veil(scene, kind, parameters))
            subprocess.run(["convert", base + ".ppm", base + ".png16.png"], check=True)
            subprocess.run(["convert", base + ".ppm", "-depth", "8", "-quality", "92",
                            "-sampling-factor", "2x2", base + ".jpeg92.jpg"], check=True)
            os.remove(base + ".ppm")
            for encoding, suffix in (("png16", ".png16.png"), ("jpeg92", ".jpeg92.jpg")):
                inputs.append((scene_name, layer_name, kind, encoding, base + suffix))
    return inputs


def run_input(cli, work, item):
    scene_name, layer_name, kind, encoding, path = item
    truth, _ = read_picture(f"{work}/{scene_name}.truth.ppm")
    veiled, depth = read_picture(path)
    rows = []
    for index, (method_name, applies_to, method) in enumerate(methods(cli)):
        if applies_to not in ("all", kind):
            continue
        out_path = f"{path}.method{index}.png"
        report = method(kind, path, out_path)
        if report is None:
            rows.append((method_name, float("nan"), float("nan"), None))
            continue
        result, _ = read_picture(out_path)
        os.remove(out_path)
        mean, p95 = score(truth, result, veiled, depth)
        rows.append((method_name, mean, p95, report.get("found_on") if report else None))
    return item, rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("work")
    parser.add_argument("--json", help="every input's scores, as one JSON document")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    arguments = parser.parse_args()

    inputs = prepare(arguments.work)
    results = []
    with concurrent.futures.ProcessPoolExecutor(arguments.jobs) as pool:
        futures = [pool.submit(run_input, arguments.cli, arguments.work, item) for item in inputs]
        for future in concurrent.futures.as_completed(futures):
            results.append(future.result())
            print(f"\r{len(results)}/{len(inputs)} inputs", end="", file=sys.stderr)
    print(file=sys.stderr)

    table = {}
    for (scene, layer, kind, encoding, _), rows in results:
        for method_name, mean, p95, _ in rows:
            table.setdefault((kind, encoding, method_name), []).append((mean, p95, scene, layer))
    for kind in ("additive", "multiplicative"):
        for encoding in ENCODINGS:
            print(f"\n{kind} layers, {encoding} inputs ({len(SCENES)} scenes x "
                  f"{sum(1 for layer in LAYERS if layer[1] == kind)} layers): mean CIEDE2000")
            print(f"  {'method':58} {'mean':>6} {'p95':>6} {'worst':>6}")
            for method_name, applies_to, _ in methods(arguments.cli):
                entries = table.get((kind, encoding, method_name))
                if not entries:
                    continue
                means = np.array([e[0] for e in entries])
                p95s = np.array([e[1] for e in entries])
                print(f"  {method_name:58} {np.nanmean(means):6.2f} {np.nanmean(p95s):6.2f} "
                      f"{np.nanmax(means):6.2f}")
    if arguments.json:
        with open(arguments.json, "w") as f:
            json.dump([{"scene": s, "layer": l, "kind": k, "encoding": e,
                        "scores": [{"method": m, "mean": a, "p95": b, "found_on": c} for m, a, b, c in rows]}
                       for (s, l, k, e, _), rows in results], f, indent=1)


if __name__ == "__main__":
    main()
