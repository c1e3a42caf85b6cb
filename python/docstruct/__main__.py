"""python3 -m docstruct batch INPUT... --outdir DIR [options]

Analyses many page files on a Dask cluster (see docstruct.batch). Exit
status as the command-line tool's: 0 success, 1 bad command line, 2 an
input unreadable or malformed, 3 the library refused a page, 4 an output
not written; a batch returns the worst status of its pages.
"""

import argparse
import sys

from . import INPUT_FORMATS, OUTPUT_FORMATS


def _parser() -> argparse.ArgumentParser:
    p = argparse.ArgumentParser(prog="python3 -m docstruct",
                                description="docstruct: document-structure analysis of "
                                            "recognised pages")
    sub = p.add_subparsers(dest="command", required=True)
    b = sub.add_parser("batch", help="Analyse many files on a Dask cluster into an output folder")
    b.add_argument("inputs", nargs="+", metavar="INPUT", help="Input files")
    b.add_argument("--outdir", required=True, help="Output directory (made if missing)")
    b.add_argument("--format", default="json", choices=OUTPUT_FORMATS,
                   help="Output: text, json, nodes, svg, alto, page, hocr (default json)")
    b.add_argument("--scheduler", help="Address of a Dask scheduler (tcp://HOST:8786); "
                                       "default: a local cluster")
    b.add_argument("--workers", type=int, default=2,
                   help="Worker processes of the local cluster (default 2)")
    b.add_argument("--keep-regions", action="store_true",
                   help="Keep the input regions as text blocks (option bit 0)")
    b.add_argument("--korean-words", action="store_true",
                   help="Build words by the Hangul rules (option bit 1)")
    b.add_argument("--options", type=int, help="The option word as a number (replaces the file's)")
    b.add_argument("--input-format", default="auto", choices=INPUT_FORMATS,
                   help="Input format (default: from the content)")
    b.add_argument("--resolution", type=int, help="Page resolution in dpi (replaces the file's)")
    b.add_argument("--width", type=int, help="Page width in pixels (replaces the file's)")
    b.add_argument("--height", type=int, help="Page height in pixels (replaces the file's)")
    b.add_argument("--image", help="Page image drawn behind the SVG picture and the HTML view")
    b.add_argument("--order", default="library", choices=("library", "geometric"),
                   help="Reading order of the output: the library's (default) or by the boxes")
    b.add_argument("-q", "--quiet", action="store_true", help="No progress and no summary")
    return p


def main(argv=None) -> int:
    try:
        args = _parser().parse_args(argv)
    except SystemExit as e:
        return 0 if e.code == 0 else 1
    for name, low, high in (("options", 0, 65535), ("resolution", 1, 65535),
                            ("width", 1, 65535), ("height", 1, 65535), ("workers", 1, 256)):
        value = getattr(args, name)
        if value is not None and not low <= value <= high:
            print(f"docstruct: error: --{name} must lie between {low} and {high}", file=sys.stderr)
            return 1
    from . import batch

    summary = batch.run(args.inputs, args.outdir, args.format, scheduler=args.scheduler,
                        workers=args.workers, progress=None if not args.quiet else False,
                        keep_regions=args.keep_regions, korean_words=args.korean_words,
                        options=args.options, input_format=args.input_format,
                        resolution=args.resolution, width=args.width, height=args.height,
                        image=args.image, order=args.order)
    for outcome in summary.outcomes:
        for line in outcome.warnings if not args.quiet else ():
            print(line, file=sys.stderr)
        if outcome.status == "failed":
            print(outcome.message, file=sys.stderr)
    if not args.quiet:
        print(summary, file=sys.stderr)
    return summary.exit_status


if __name__ == "__main__":
    sys.exit(main())
