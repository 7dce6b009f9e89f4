// The yardstick of the quick e-mail benchmark: faker's e-mail addresses, one a line on standard
// output, written in large chunks so that the loop, not the writing, is what is timed. Prints the
// time the loop itself took on standard error, apart from start-up and the module's loading.
import { writeSync } from 'node:fs';
import { faker } from '@faker-js/faker';

const count = Number(process.argv[2] ?? 1000000);
faker.seed(42);
const started = process.hrtime.bigint();
let chunk = '';
for (let i = 0; i < count; i++) {
  chunk += faker.internet.email() + '\n';
  if (chunk.length >= 65536) {
    writeSync(1, chunk);
    chunk = '';
  }
}
if (chunk.length > 0) writeSync(1, chunk);
const took = Number(process.hrtime.bigint() - started) / 1e9;
process.stderr.write(`loop ${took}\n`);
