// Reads a .feature file with a real Gherkin parser and exits non-zero with the parser's own
// error when it is refused, so the export is judged by a tool its readers actually use.
//
//   node parse.mjs <file.feature> [<expected.json>]
//
// With an expected file ({"header": [...], "rows": [[...], ...]}), the one Examples table must
// also hold exactly those cells as the parser reads them (its unescaping applied), and the
// outline must expand into one scenario per row.

import { readFileSync } from 'node:fs';
import { AstBuilder, GherkinClassicTokenMatcher, Parser, compile } from '@cucumber/gherkin';
import { IdGenerator } from '@cucumber/messages';

function fail(message) {
  process.stderr.write(`${message}\n`);
  process.exit(1);
}

const [featurePath, expectedPath] = process.argv.slice(2);
if (!featurePath) fail('usage: node parse.mjs <file.feature> [<expected.json>]');

const text = readFileSync(featurePath, 'utf8');
const newId = IdGenerator.incrementing();
const parser = new Parser(new AstBuilder(newId), new GherkinClassicTokenMatcher());
let document;
try {
  document = parser.parse(text);
} catch (err) {
  const errors = err.errors || [err];
  fail(`${featurePath} is not valid Gherkin:\n${errors.map((e) => e.message).join('\n')}`);
}

const feature = document.feature;
if (!feature) fail(`${featurePath} holds no Feature`);
const outlines = feature.children.filter((child) => child.scenario);
if (outlines.length !== 1) fail(`${featurePath} holds ${outlines.length} scenarios, not one`);
const outline = outlines[0].scenario;
if (outline.examples.length !== 1) fail(`${featurePath} holds ${outline.examples.length} Examples tables, not one`);
const table = outline.examples[0];
if (!table.tableHeader) fail(`${featurePath} has an Examples table without a header`);

const header = table.tableHeader.cells.map((cell) => cell.value);
const rows = table.tableBody.map((row) => row.cells.map((cell) => cell.value));
const pickles = compile({ ...document, uri: featurePath }, featurePath, newId);
if (pickles.length !== rows.length) fail(`${rows.length} rows expanded into ${pickles.length} scenarios`);

if (expectedPath) {
  const expected = JSON.parse(readFileSync(expectedPath, 'utf8'));
  const shown = (value) => JSON.stringify(value);
  if (shown(header) !== shown(expected.header)) {
    fail(`header ${shown(header)} is not ${shown(expected.header)}`);
  }
  if (rows.length !== expected.rows.length) {
    fail(`${rows.length} rows were read and ${expected.rows.length} were expected`);
  }
  rows.forEach((row, at) => {
    if (shown(row) !== shown(expected.rows[at])) {
      fail(`row ${at + 1} reads ${shown(row)} and was expected as ${shown(expected.rows[at])}`);
    }
  });
}

process.stdout.write(`${featurePath}: ${rows.length} rows read\n`);
