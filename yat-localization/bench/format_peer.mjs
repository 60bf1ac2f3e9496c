// The peer side of BM_FormatSimple and BM_FormatPlural: the same two English messages
// formatted by @fluent/bundle (isolation on, as in our bundles). Prints
// "name ns_per_format" lines, the best of five timed rounds after a warm-up.
import { FluentBundle, FluentResource } from '@fluent/bundle';
const bundle = new FluentBundle('en');
bundle.addResource(new FluentResource(
  'yat_about_app = About {$app}\n' +
  'item_count = { $count ->\n    [one] One item\n   *[other] { $count } items\n}\n'));
const simple = bundle.getMessage('yat_about_app').value;
const plural = bundle.getMessage('item_count').value;
const counts = [0, 1, 2, 1234];
let sink = 0;
const cases = {
  BM_FormatSimple: (n) => {
    const args = { app: 'Tavrin' };
    for (let i = 0; i < n; i++) sink += bundle.formatPattern(simple, args).length;
  },
  BM_FormatPlural: (n) => {
    for (let i = 0; i < n; i++) sink += bundle.formatPattern(plural, { count: counts[i % 4] }).length;
  },
};
for (const [name, run] of Object.entries(cases)) {
  const n = 1_000_000;
  run(n);
  let best = Infinity;
  for (let round = 0; round < 5; round++) {
    const start = process.hrtime.bigint();
    run(n);
    best = Math.min(best, Number(process.hrtime.bigint() - start) / n);
  }
  console.log(`${name} ${best.toFixed(1)}`);
}
if (sink === 42) console.log('');
