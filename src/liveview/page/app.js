// The live table: reads the program's snapshots from the live channel and draws them. It only
// shows; nothing here sends anything back but the request for the stream.
'use strict';

(() => {
  const token = new URLSearchParams(location.search).get('token') || '';
  const columns = ['call', 'continent', 'state', 'band', 'distance', 'mode', 'you', 'them', 'margin'];
  const wide = new Set(['continent', 'band', 'distance', 'mode']);
  let snapshot = null;
  let texts = null;
  let sort = { key: null, descending: true }; // the page's own order; null: the window's
  let source = null;
  let lost = false;
  let backTimer = null;
  let retryTimer = null;

  const $ = (id) => document.getElementById(id);

  function cell(row, column) {
    const td = document.createElement('td');
    td.className = column + (wide.has(column) ? ' wide' : '');
    if (column === 'call') {
      td.append(row.call);
      let badge = null;
      if (row.needed === 2) badge = ['entity', texts.newEntity];
      else if (row.needed === 1) badge = ['band', texts.newBand];
      else if (row.newSquare) badge = ['locator', texts.newLocator + ' · ' + row.newSquare];
      if (badge) {
        const dot = document.createElement('span');
        dot.className = 'badge ' + badge[0];
        dot.title = badge[1];
        dot.setAttribute('role', 'img');
        dot.setAttribute('aria-label', badge[1]);
        td.append(dot);
      }
      if (row.activity) {
        const mark = document.createElement('span');
        mark.className = 'mark';
        mark.textContent = row.activity === 'sota' ? '\u26F0\uFE0F' : '\u{1F332}';
        mark.title = texts[row.activity];
        mark.setAttribute('aria-label', texts[row.activity]);
        td.append(mark);
      }
    } else if (column === 'you' || column === 'them') {
      // "−12 dB · 5 s ago": a narrow screen breaks the line at the dot, not inside a part.
      (row[column] || '').split(' · ').forEach((part, index) => {
        if (index > 0) td.append(' · ');
        const span = document.createElement('span');
        span.className = 'part';
        span.textContent = part;
        td.append(span);
      });
    } else {
      td.textContent = row[column] || '';
      if (column === 'continent' && row.entity) td.title = row.entity;
    }
    return td;
  }

  function ordered(rows) {
    if (!sort.key) return rows;
    const key = sort.key;
    const sign = sort.descending ? -1 : 1;
    // Rows without the value stay after those with one, in the window's order.
    return rows
      .map((row, index) => ({ row, index }))
      .sort((a, b) => {
        const x = a.row[key], y = b.row[key];
        if (x === null && y === null) return a.index - b.index;
        if (x === null) return 1;
        if (y === null) return -1;
        return x === y ? a.index - b.index : sign * (x - y);
      })
      .map((entry) => entry.row);
  }

  function drawHeader() {
    document.documentElement.lang = snapshot.lang;
    document.title = texts.title;
    $('title').textContent = texts.title;
    for (const th of document.querySelectorAll('#matches th')) {
      const column = th.dataset.column;
      const button = th.querySelector('button');
      (button || th).textContent = texts[column];
      if (column === 'continent') th.textContent = '';
      th.setAttribute('aria-label', texts[column]);
      if (th.dataset.sort) {
        if (sort.key === th.dataset.sort) th.setAttribute('aria-sort', sort.descending ? 'descending' : 'ascending');
        else th.removeAttribute('aria-sort');
        button.title = texts.sortBy + ' ' + texts[column];
      }
    }
  }

  function draw() {
    if (!snapshot) return;
    texts = snapshot.texts;
    drawHeader();
    const status = snapshot.status;
    $('feed').textContent = status.feed;
    $('feed').classList.toggle('live', status.feedLive);
    $('reception').textContent = status.reception;
    $('count').textContent = status.count;
    $('reportAge').textContent = texts.reportAge + ' ' + status.reportMinutes + ' ' + texts.minutes;
    $('diagnostics').textContent = status.diagnostics;
    const body = document.createElement('tbody');
    for (const row of ordered(snapshot.rows)) {
      const tr = document.createElement('tr');
      tr.className = row.style;
      tr.dataset.call = row.call;
      for (const column of columns) tr.append(cell(row, column));
      body.append(tr);
    }
    $('matches').tBodies[0].replaceWith(body);
    if (lost) showConnection(false);
  }

  function showConnection(isLost) {
    const note = $('connection');
    clearTimeout(backTimer);
    if (isLost) {
      lost = true;
      note.className = 'lost';
      note.textContent = texts ? texts.lost : 'Quorvel …';
      note.hidden = false;
      return;
    }
    lost = false;
    note.className = 'back';
    note.textContent = texts.back;
    note.hidden = false;
    backTimer = setTimeout(() => { note.hidden = true; }, 4000);
  }

  function connect() {
    source = new EventSource('events?token=' + encodeURIComponent(token));
    source.onmessage = (event) => {
      snapshot = JSON.parse(event.data);
      draw();
    };
    source.onerror = () => {
      showConnection(true);
      // A refused or ended stream is not tried again by the browser itself.
      if (source.readyState === EventSource.CLOSED) {
        clearTimeout(retryTimer);
        retryTimer = setTimeout(connect, 3000);
      }
    };
  }

  for (const th of document.querySelectorAll('#matches th[data-sort]')) {
    th.querySelector('button').addEventListener('click', () => {
      // Each column: largest first, then smallest first, then the window's order again.
      if (sort.key !== th.dataset.sort) sort = { key: th.dataset.sort, descending: true };
      else if (sort.descending) sort.descending = false;
      else sort = { key: null, descending: true };
      draw();
    });
  }
  connect();
})();
