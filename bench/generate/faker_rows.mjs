// The same eleven columns as people.yaml, written as CSV by a plain faker loop: the yardstick
// the generate benchmark compares rows per second with.
import { faker } from '@faker-js/faker';
import { createWriteStream } from 'node:fs';

const rows = Number(process.argv[2] ?? 1000000);
const out = createWriteStream(process.argv[3] ?? '/dev/null');
faker.seed(1);

function cell(text) {
  return /[",\r\n]/.test(text) ? '"' + text.replaceAll('"', '""') + '"' : text;
}

const columns = ['id', 'first_name', 'last_name', 'email', 'born', 'uuid', 'iban', 'card', 'city', 'postal_code', 'amount'];
let chunk = columns.join(',') + '\r\n';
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
  ].join(',') + '\r\n';
  if (chunk.length > 1 << 16) {
    if (!out.write(chunk)) await new Promise((resolve) => out.once('drain', resolve));
    chunk = '';
  }
}
out.end(chunk);
