# kordane-check's SARIF logs, of the lists of the formats' tests one by one,
# all in one run and of a run with no finding, against the SARIF 2.1.0
# schema and Microsoft's SARIF multitool. The multitool's status does not
# tell, and a log it cannot read at all it passes over in silence: so each
# log must first meet the schema the multitool ships, and then its output
# must hold no line naming an error. The multitool comes from npm
# (@microsoft/sarif-multitool) into a directory of the suite's own, and
# runs offline once installed.
set -eu
source tests/need.sh
need_build python3 python3 node nodejs npm npm
python3 -c 'import jsonschema' 2>/dev/null || need - python3-jsonschema
tool_dir=${KORDANE_SARIF_TOOL:-${XDG_CACHE_HOME:-$HOME/.cache}/kordane-sarif-multitool}
multitool=$tool_dir/node_modules/.bin/sarif-multitool
if [ ! -x "$multitool" ]; then
    mkdir -p "$tool_dir"
    npm install --prefix "$tool_dir" --no-audit --no-fund @microsoft/sarif-multitool
    # Its own install script only makes the program executable, which a
    # newer npm may leave undone.
    find "$tool_dir/node_modules/@microsoft" -name Sarif.Multitool -exec chmod u+x {} +
fi
schema=$(find "$tool_dir/node_modules/@microsoft" -name 'sarif-2.1.0.json' | head -n 1)
[ -n "$schema" ] || { echo "the multitool ships no sarif-2.1.0.json"; exit 1; }

cmake --preset default >/dev/null
cmake --build --preset default --target kordane-check
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
python3 tests/check/formats_e2e.py build/default/kordane-check --sarif-into "$logs"

status=0
python3 - "$schema" "$logs"/*.sarif <<'EOF_SCHEMA' || status=1
import json, sys
import jsonschema
with open(sys.argv[1]) as schema_file:
    schema = json.load(schema_file)
validator = jsonschema.validators.validator_for(schema)(schema)
failed = False
for path in sys.argv[2:]:
    with open(path) as log:
        errors = list(validator.iter_errors(json.load(log)))
    for error in errors[:5]:
        print("%s: %s at %s" % (path, error.message, "/".join(map(str, error.absolute_path))))
    failed = failed or bool(errors)
    print("%s: %s" % (path, "does not meet the schema" if errors else "meets the schema"))
sys.exit(1 if failed else 0)
EOF_SCHEMA
for log in "$logs"/*.sarif; do
    output=$("$multitool" validate "$log" 2>&1) || true
    if grep -E '\berror\b' <<<"$output" || ! grep -q 'Analysis completed successfully' <<<"$output"; then
        echo "$(basename "$log"): the multitool names errors or did not finish"
        status=1
    else
        echo "$(basename "$log"): no error from the multitool"
    fi
done
exit $status
