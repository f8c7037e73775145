"""The command line of the generator scripts that the build runs as "--list" (print the paths
they write) or "--out DIR" (write them below DIR): -h prints the usage and writes nothing, and
anything else is refused with the usage."""
import argparse


def list_or_out(doc, argv=None):
    """None for --list, else the folder of --out."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    mode = parser.add_mutually_exclusive_group(required=True)
    mode.add_argument("--list", action="store_true", help="print the paths of the files written, one a line")
    mode.add_argument("--out", metavar="DIR", help="write the files below DIR")
    args = parser.parse_args(argv)
    return None if args.list else args.out
