// The yardstick corrupt is timed against: DuckDB on one thread reading a CSV file and writing it
// back out as CSV, which is the part of a corrupt run any CSV tool must do (find the dialect and
// each column's kind, split every record, write every record again).
//
//   node copy.mjs <source.csv> <copy.csv> [text]
//
// With "text" every column is read as text (all_varchar), which spares DuckDB parsing and
// printing numbers and dates: a lighter task than its default, shown for information.
import { DuckDBInstance } from '@duckdb/node-api';

const [source, copy, kind] = process.argv.slice(2);
if (!source || !copy) {
  process.stderr.write('usage: node copy.mjs <source.csv> <copy.csv> [text]\n');
  process.exit(2);
}
const quoted = (path) => "'" + path.replaceAll("'", "''") + "'";
const db = await DuckDBInstance.create(':memory:', { threads: '1' });
const connection = await db.connect();
const options = kind === 'text' ? ', all_varchar = true' : '';
await connection.run(`COPY (SELECT * FROM read_csv(${quoted(source)}${options})) TO ${quoted(copy)} (HEADER)`);
