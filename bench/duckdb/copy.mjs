// The yardstick corrupt is timed against: DuckDB on one thread reading a CSV file and writing it
// back out as CSV, which is the part of a corrupt run any CSV tool must do (find the dialect,
// split every record into its fields, write every record again).
//
//   node copy.mjs <source.csv> <copy.csv> [typed]
//
// Every column is read as text (all_varchar), so the copy has the bytes of the source, as
// corrupt's has outside the rows it damages. With "typed", DuckDB also finds each column's type
// and reads every value into it, which prints some back otherwise ("0.00" as "0.0"): more work,
// and no longer a copy, timed for information.
import { DuckDBInstance } from '@duckdb/node-api';

const [source, copy, kind] = process.argv.slice(2);
if (!source || !copy) {
  process.stderr.write('usage: node copy.mjs <source.csv> <copy.csv> [typed]\n');
  process.exit(2);
}
const quoted = (path) => "'" + path.replaceAll("'", "''") + "'";
const db = await DuckDBInstance.create(':memory:', { threads: '1' });
const connection = await db.connect();
const options = kind === 'typed' ? '' : ', all_varchar = true';
await connection.run(`COPY (SELECT * FROM read_csv(${quoted(source)}${options})) TO ${quoted(copy)} (HEADER)`);
