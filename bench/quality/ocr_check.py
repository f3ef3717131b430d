#!/usr/bin/env python3
"""OCR check: character error rate of Tesseract on synthetic office pages.

Makes four 300 dpi pages of known text with scan-like degradations
(ImageMagick and the DejaVu fonts), then reads each with Tesseract as the gray
page, after the HD binarization with each default parameter set and with the
automatic choice (`vrx bin`), after Sauvola's threshold (window 31, k 0.2, from
`vrx_quality`), and after ADE with each default set (`vrx ade`; ADE's colour
results are read through the same luma weights as the gray page).  The
character error rate is the edit distance between Tesseract's text and the
known text (runs of white space taken as one space) over the known text's
length.  Prints a Markdown table.

    python3 bench/quality/ocr_check.py [--bin build/release/bin]

Needs tesseract-ocr, tesseract-ocr-eng, imagemagick and fonts-dejavu-core;
prints "skipped: ..." and exits 0 when one is missing.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

TEXTS = {
    "letter": "Dear Mrs Collins, thank you for your letter of 12 May about the delivery of the"
              " garden furniture. We are sorry that two chairs arrived with scratched legs."
              " A driver will collect them on Thursday morning and bring two new chairs at"
              " the same time. There is no charge for this exchange. If Thursday does not suit"
              " you, please call our office on 01632 960 471 and we will arrange another day.",
    "faded": "The committee met on 3 October and agreed the budget for next year. Income from"
             " rents is expected to rise by 2.5 percent, while the cost of heating the hall"
             " will fall after the new boiler is fitted. Members approved a grant of 400"
             " pounds to the youth club and asked the secretary to write to the council about"
             " the broken street lamp near the entrance.",
    "shaded": "Chapter Four. The road left the river at the old mill and climbed through the"
              " woods towards the ridge. In winter the ruts froze hard and carts kept to the"
              " verge, but by April the ground was soft again and the village children walked"
              " to school along the hedge to keep their boots dry. Nobody remembered when the"
              " bridge had last been mended.",
    "highlight": "Please note the following changes to the timetable from 1 June. The 7.15"
                 " service will leave five minutes earlier and will no longer stop at Station"
                 " Road. The last bus on Saturday evenings now runs at 23.40. Season tickets"
                 " bought before the change remain valid until they expire. Details are shown"
                 " at every stop and on our notice boards.",
}


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


def im(*args):
    run(["convert", "-density", "300", "-units", "PixelsPerInch", *args])


def make_pages(folder):
    """Writes NAME.png for every text; returns {name: (path, is_colour)}."""
    pages = {}
    width = 1900
    for name, text in TEXTS.items():
        layer = os.path.join(folder, name + ".text.png")
        font, size = ("DejaVu-Sans", "9") if name == "faded" else ("DejaVu-Serif", "10")
        if name == "shaded":
            font, size = "DejaVu-Sans-Condensed", "8"
        im("-size", f"{width}x", "-background", "white", "-fill", "black", "-font", font, "-pointsize", size,
           f"caption:{text}", "-bordercolor", "white", "-border", "60", "-depth", "8", layer)
        dims = run(["identify", "-format", "%wx%h", layer]).stdout
        out = os.path.join(folder, name + ".png")
        if name == "letter":
            im("-size", dims, "gradient:gray(93%)-gray(85%)", "-rotate", "90", "-resize", dims + "!", layer,
               "-compose", "multiply", "-composite", "-blur", "0x0.8", "-seed", "21", "-attenuate", "0.3",
               "+noise", "Gaussian", "-colorspace", "Gray", "-depth", "8", out)
        elif name == "faded":
            im(layer, "+level", "55%,100%", "(", "-size", dims, "xc:gray(90%)", ")", "-compose", "multiply",
               "-composite", "-blur", "0x0.9", "-seed", "22", "-attenuate", "0.3", "+noise", "Gaussian",
               "-colorspace", "Gray", "-depth", "8", out)
        elif name == "shaded":
            shade = os.path.join(folder, "shade.png")
            im("-size", dims, "gradient:gray(40%)-gray(90%)", "-rotate", "270", "-resize", dims + "!",
               "-sigmoidal-contrast", "3x20%", shade)
            stain = os.path.join(folder, "stain.png")
            im("-size", dims, "xc:white", "-fill", "none", "-stroke", "gray(70%)", "-strokewidth", "18", "-draw",
               "ellipse 1400,220 160,130 0,360", "-blur", "0x8", stain)
            im(shade, layer, "-compose", "multiply", "-composite", stain, "-compose", "multiply", "-composite",
               "-blur", "0x0.7", "-seed", "23", "-attenuate", "0.3", "+noise", "Gaussian", "-colorspace", "Gray",
               "-depth", "8", out)
        else:
            marks = os.path.join(folder, "marks.png")
            im("-size", dims, "xc:rgb(240,236,225)", "-fill", "rgb(255,238,80)", "-draw", "rectangle 60,64 1100,112",
               "-fill", "rgb(150,232,150)", "-draw", "rectangle 500,160 1700,208", marks)
            stamp = os.path.join(folder, "stamp.png")
            im("-size", dims, "xc:none", "-stroke", "rgb(200,40,40)", "-strokewidth", "6", "-fill", "none", "-draw",
               "circle 1650,250 1650,170", "-channel", "A", "-evaluate", "multiply", "0.7", "+channel", stamp)
            im(marks, layer, "-compose", "multiply", "-composite", stamp, "-compose", "over", "-composite", "-blur",
               "0x0.7", "-seed", "24", "-attenuate", "0.2", "+noise", "Gaussian", "-type", "TrueColor", "-depth",
               "8", out)
        pages[name] = (out, name == "highlight")
    return pages


def normalised(text):
    return re.sub(r"\s+", " ", text).strip()


def edit_distance(a, b):
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def cer(image, truth, folder):
    base = os.path.join(folder, "ocr")
    run(["tesseract", image, base, "-l", "eng", "--psm", "6"])
    with open(base + ".txt", encoding="utf-8") as f:
        text = normalised(f.read())
    return 100.0 * edit_distance(text, truth) / len(truth)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin"),
                        help="folder holding vrx, vrx_quality, the library and TqVRX.prm")
    parser.add_argument("--keep", help="keep the pages and outputs in this folder")
    args = parser.parse_args()
    vrx = os.path.join(args.bin, "vrx")
    quality = os.path.join(args.bin, "vrx_quality")
    for tool in ("tesseract", "convert", "identify"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 0
    for tool in (vrx, quality):
        if not os.access(tool, os.X_OK):
            print(f"skipped: no {tool}")
            return 0

    folder = args.keep or tempfile.mkdtemp(prefix="vrx-ocr-")
    os.makedirs(folder, exist_ok=True)
    pagesFolder = os.path.join(folder, "pages")
    os.makedirs(pagesFolder, exist_ok=True)
    pages = make_pages(folder)
    grays = {}
    for name, (path, colour) in pages.items():
        gray = os.path.join(pagesFolder, name + ".png")
        # The usual luma weights, as the HD binarization's callers convert.
        im(path, "-grayscale", "Rec601Luma", "-depth", "8", gray)
        grays[name] = gray
    run([quality, "--data", os.path.join(folder, "no-data"), "--no-aas", "--pictures", os.path.join(folder, "base"),
         "--pages", pagesFolder])

    methods = [("gray page", lambda n: grays[n])]
    colourMethods = [("colour page", lambda n: pages[n][0])]
    for s in ("1", "2", "3", "auto"):
        def binarized(n, s=s):
            out = os.path.join(folder, f"{n}.bin{s}.png")
            run([vrx, "bin", "-q", "--set", s, grays[n], "-o", out])
            return out
        methods.append((f"HD set {s}", binarized))
    methods.append(("Sauvola 31, 0.2", lambda n: os.path.join(folder, "base", n + ".sauvola.png")))
    for s in ("1", "2", "3", "4"):
        def enhanced(n, s=s):
            out = os.path.join(folder, f"{n}.ade{s}.png")
            run([vrx, "ade", "-q", "--set", s, pages[n][0], "-o", out])
            return out

        def enhanced_gray(n, s=s):
            # A colour result is read as the gray page is: through the same
            # luma weights, so that both take Tesseract's gray road.
            out = enhanced(n)
            if not pages[n][1]:
                return out
            gray = os.path.join(folder, f"{n}.ade{s}.gray.png")
            im(out, "-grayscale", "Rec601Luma", "-depth", "8", gray)
            return gray
        methods.append((f"ADE set {s}", enhanced_gray))
        colourMethods.append((f"ADE set {s}", enhanced))

    rows = []
    for name in TEXTS:
        truth = normalised(TEXTS[name])
        rows.append((name, [cer(make(name), truth, folder) for _, make in methods]))
    print("| page | " + " | ".join(m for m, _ in methods) + " |")
    print("|---|" + "---|" * len(methods))
    for name, values in rows:
        print(f"| {name} | " + " | ".join(f"{v:.1f}" for v in values) + " |")
    means = [sum(r[1][i] for r in rows) / len(rows) for i in range(len(methods))]
    print("| **mean** | " + " | ".join(f"**{v:.1f}**" for v in means) + " |")
    print("\nCharacter error rate of Tesseract (%), lower is better.")

    # Tesseract reads a colour page its own way, not through the luma weights,
    # and much worse on the highlighted page; for reference, the colour pages
    # and ADE's colour results read as they stand.
    colourPages = [name for name in TEXTS if pages[name][1]]
    if colourPages:
        print("\nColour pages read as colour:\n")
        print("| page | " + " | ".join(m for m, _ in colourMethods) + " |")
        print("|---|" + "---|" * len(colourMethods))
        for name in colourPages:
            truth = normalised(TEXTS[name])
            values = [cer(make(name), truth, folder) for _, make in colourMethods]
            print(f"| {name} | " + " | ".join(f"{v:.1f}" for v in values) + " |")
    if not args.keep:
        shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
