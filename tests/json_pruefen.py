#!/usr/bin/python3
# Validates a JSON document against a JSON Schema (Draft 2020-12) with Debian's python3-jsonschema.
#   json_pruefen.py SCHEMA DOKUMENT
# Exit 0 when valid, 1 with the first error on stderr when not, 2 when the schema is no schema.
import json
import sys

import jsonschema

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
with open(sys.argv[2], encoding="utf-8") as f:
    dokument = json.load(f)
try:
    jsonschema.Draft202012Validator.check_schema(schema)
except jsonschema.SchemaError as fehler:
    print(f"kein gültiges Schema: {fehler.message}", file=sys.stderr)
    sys.exit(2)
fehler = jsonschema.exceptions.best_match(jsonschema.Draft202012Validator(schema).iter_errors(dokument))
if fehler is not None:
    print(f"{list(fehler.absolute_path)}: {fehler.message}", file=sys.stderr)
    sys.exit(1)
