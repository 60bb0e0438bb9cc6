// Drives one headless chromium for the live view's browser tests: one JSON command a line on
// standard input, one JSON answer a line on standard output. The browser is Debian's chromium,
// reached through the DevTools protocol by puppeteer-core; it starts once per test group.
import puppeteer from 'puppeteer-core';
import { createInterface } from 'node:readline';

const browser = await puppeteer.launch({
  executablePath: process.env.QUORVEL_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check', '--disable-extensions'],
});
const page = await browser.newPage();

// What a person sees of the table: each row's call, colour, badge and mark, and the page.
function readPage() {
  const colour = (element) => (element ? getComputedStyle(element).backgroundColor : null);
  const rows = [...document.querySelectorAll('#matches tbody tr')].map((tr) => {
    const badge = tr.querySelector('.badge');
    const mark = tr.querySelector('.mark');
    return {
      call: tr.dataset.call,
      background: colour(tr),
      badge: badge ? colour(badge) : null,
      mark: mark ? mark.textContent : null,
      cells: [...tr.cells].filter((td) => getComputedStyle(td).display !== 'none').map((td) => td.textContent),
    };
  });
  const headers = [...document.querySelectorAll('#matches th')]
    .filter((th) => getComputedStyle(th).display !== 'none')
    .map((th) => th.textContent);
  const note = document.getElementById('connection');
  return {
    lang: document.documentElement.lang,
    title: document.title,
    rows,
    headers,
    count: document.getElementById('count').textContent,
    feed: document.getElementById('feed').textContent,
    connection: note.hidden ? '' : note.textContent,
    scrollWidth: document.documentElement.scrollWidth,
    clientWidth: document.documentElement.clientWidth,
    tableFits: document.getElementById('scroller').scrollWidth <= document.getElementById('scroller').clientWidth,
    marker: window.quorvelTestMarker || null,
  };
}

async function run(command) {
  switch (command.cmd) {
    case 'open':
      await page.setViewport({ width: command.width, height: command.height || 900 });
      await page.goto(command.url, { waitUntil: 'load' });
      await page.evaluate((marker) => { window.quorvelTestMarker = marker; }, command.marker || 'loaded');
      return {};
    case 'resize':
      await page.setViewport({ width: command.width, height: command.height || 900 });
      return {};
    case 'wait': // until the page shows the text somewhere, without reloading it
      await page.waitForFunction((text) => document.body.innerText.includes(text), { timeout: command.timeout || 15000 },
        command.text);
      return {};
    case 'read':
      return await page.evaluate(readPage);
    case 'click':
      await page.click(command.selector);
      return {};
    case 'screenshot':
      await page.screenshot({ path: command.path, fullPage: true });
      return {};
    default:
      throw new Error('unknown command ' + command.cmd);
  }
}

const lines = createInterface({ input: process.stdin });
process.stdout.write(JSON.stringify({ ready: true }) + '\n');
for await (const line of lines) {
  const command = JSON.parse(line);
  if (command.cmd === 'quit') break;
  try {
    process.stdout.write(JSON.stringify({ ok: true, result: await run(command) }) + '\n');
  } catch (error) {
    process.stdout.write(JSON.stringify({ ok: false, error: String(error) }) + '\n');
  }
}
await browser.close();
process.exit(0);
