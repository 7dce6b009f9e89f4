// The yardstick of the generate benchmark: the eleven columns of generate/people.yaml written
// as CSV by a plain faker loop, one row a line, into the file named by the second argument.
// Prints the time the loop itself took on standard error, apart from start-up and the module's
// loading. It lives beside the installed package so that Node.js finds the module.
import { createWriteStream } from 'node:fs';
import { faker } from '@faker-js/faker';

const rows = Number(process.argv[2] ?? 1000000);
const out = createWriteStream(process.argv[3] ?? '/dev/null');
faker.seed(1);

function cell(text) {
  return /[",\r\n]/.test(text) ? '"' + text.replaceAll('"', '""') + '"' : text;
}

const started = process.hrtime.bigint();
const columns = ['id', 'first_name', 'last_name', 'email', 'born', 'uuid', 'iban', 'card', 'city', 'postal_code', 'amount'];
let chunk = columns.join(',') + '\n';
for (let i = 0; i < rows; i++) {
  const first = faker.person.firstName();
  const last = faker.person.lastName();
  chunk += [
    faker.number.int({ min: 1, max: 999999999 }),
    cell(first),
    cell(last),
    cell(faker.internet.email({ firstName: first, lastName: last })),
    faker.date.birthdate().toISOString().slice(0, 10),
    faker.string.uuid(),
    faker.finance.iban(),
    faker.finance.creditCardNumber(),
    cell(faker.location.city()),
    faker.location.zipCode('#####'),
    faker.finance.amount({ min: 0, max: 99999.99, dec: 2 }),
  ].join(',') + '\n';
  if (chunk.length > 1 << 16) {
    if (!out.write(chunk)) await new Promise((resolve) => out.once('drain', resolve));
    chunk = '';
  }
}
out.end(chunk);
await new Promise((resolve) => out.once('finish', resolve));
const took = Number(process.hrtime.bigint() - started) / 1e9;
process.stderr.write(`loop ${took}\n`);
