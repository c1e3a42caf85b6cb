// The interactive view of an analysed page. The page's structure comes
// from the JSON output embedded in the file (#docstruct-data); this script
// draws one outline per zone, region, cell, paragraph, line, word and
// character record into its layer, the reading order as numbered arrows
// from region to region, and shows the fields of the node under the
// pointer (or the one clicked) as the JSON output names them.
//
// The address's fragment sets the view up when the page opens, through the
// same controls a person uses: #hide=words,lines&show=chars&select=12
// switches layers off and on and selects record 12; &zoom=2 sets the zoom
// (and centres the view on the selected record).
'use strict';
(function () {
  const SVG_NS = 'http://www.w3.org/2000/svg';
  // Layer of each drawn record kind, bottom to top.
  const LAYER_OF_KIND = {
    zone: 'zones', region: 'regions', cell: 'cells', para: 'paragraphs',
    line: 'lines', word: 'words', char: 'chars',
  };
  // Sizes of the reading-order marks at 300 dpi, in page pixels; scaled by
  // the page resolution like the SVG picture's labels.
  const BADGE_RADIUS = 34;
  const BADGE_FONT = 38;
  const ARROW_WIDTH = 6;
  const REFERENCE_DPI = 300;
  // Zoom limits (screen pixels per page pixel) and one step of the buttons.
  const MIN_SCALE = 0.02;
  const MAX_SCALE = 16;
  const ZOOM_STEP = 1.25;
  // Pointer travel that makes a press a drag rather than a click (screen pixels).
  const DRAG_SLOP = 4;

  const svg = document.getElementById('view');
  const viewport = document.getElementById('viewport');
  const layersRoot = document.getElementById('layers');
  const pageWidth = Number(svg.dataset.width) || 1;
  const pageHeight = Number(svg.dataset.height) || 1;

  const nodes = [];     // record index -> node of the nested tree
  const parents = [];   // record index -> parent's record index, -1 at the top
  const elements = [];  // record index -> its outline, when drawn
  const layers = {};    // layer name -> <g>
  let hovered = null;
  let selected = null;

  function el(name, attrs) {
    const e = document.createElementNS(SVG_NS, name);
    for (const k in attrs) e.setAttribute(k, attrs[k]);
    return e;
  }

  function collect(node, parent) {
    nodes[node.index] = node;
    parents[node.index] = parent;
    for (const c of node.children || []) collect(c, node.index);
  }

  // The node's rectangle: its record's own, else the union of its content.
  function boxOf(node) {
    if (node.kind === 'page') return [0, 0, node.pageWidth, node.pageHeight];
    return node.rect || node.outline || null;
  }

  function subKind(node) {
    if (node.kind === 'zone') return node.zoneKind;
    if (node.kind === 'region') return node.regionKind;
    if (node.kind === 'para') return node.paraType;
    return '';
  }

  function draw(resolution) {
    for (const name of ['zones', 'regions', 'cells', 'paragraphs', 'lines', 'words', 'chars', 'order']) {
      layers[name] = layersRoot.appendChild(el('g', {id: 'layer-' + name, 'data-layer': name}));
    }
    nodes.forEach(function (node, index) {
      const layer = LAYER_OF_KIND[node.kind];
      const box = boxOf(node);
      if (!layer || !box) return;
      const rect = el('rect', {
        class: ('node ' + node.kind + ' ' + subKind(node)).trim(),
        'data-kind': node.kind,
        'data-index': index,
        x: box[0], y: box[1],
        width: Math.max(0, box[2] - box[0]), height: Math.max(0, box[3] - box[1]),
      });
      elements[index] = rect;
      layers[layer].appendChild(rect);
    });
    drawOrder(resolution);
  }

  // Numbered circles at the centres of the regions, in reading order, and
  // an arrow from each to the next, stopping at the circles' edges.
  function drawOrder(resolution) {
    const s = resolution > 0 ? resolution / REFERENCE_DPI : 1;
    const r = BADGE_RADIUS * s;
    const layer = layers.order;
    const defs = layer.appendChild(el('defs', {}));
    const marker = defs.appendChild(el('marker', {
      id: 'order-head', viewBox: '0 0 10 10', refX: 9, refY: 5,
      markerWidth: 4, markerHeight: 4, orient: 'auto-start-reverse',
    }));
    marker.appendChild(el('path', {class: 'order-head', d: 'M0,0 L10,5 L0,10 z'}));
    const regions = nodes.filter(function (n) { return n && n.kind === 'region' && n.rect; })
      .sort(function (a, b) { return a.order - b.order; });
    const centre = function (n) { return [(n.rect[0] + n.rect[2]) / 2, (n.rect[1] + n.rect[3]) / 2]; };
    for (let i = 0; i + 1 < regions.length; ++i) {
      const a = centre(regions[i]);
      const b = centre(regions[i + 1]);
      const d = Math.hypot(b[0] - a[0], b[1] - a[1]);
      if (d <= 2 * r) continue;
      const ux = (b[0] - a[0]) / d;
      const uy = (b[1] - a[1]) / d;
      layer.appendChild(el('line', {
        class: 'order-arrow', 'data-from': regions[i].index, 'data-to': regions[i + 1].index,
        x1: a[0] + ux * r, y1: a[1] + uy * r, x2: b[0] - ux * r, y2: b[1] - uy * r,
        'stroke-width': ARROW_WIDTH * s, 'marker-end': 'url(#order-head)',
      }));
    }
    for (const n of regions) {
      const c = centre(n);
      const g = layer.appendChild(el('g', {class: 'order-badge', 'data-index': n.index}));
      g.appendChild(el('circle', {cx: c[0], cy: c[1], r: r, 'stroke-width': 3 * s}));
      const t = g.appendChild(el('text', {x: c[0], y: c[1], 'font-size': BADGE_FONT * s}));
      t.textContent = String(n.order);
    }
  }

  // ---- The fields panel -------------------------------------------------
  function label(index) {
    const n = nodes[index];
    const sub = subKind(n);
    return n.kind + ' ' + index + (sub ? ' (' + sub + ')' : '');
  }

  function showFields(index) {
    const title = document.getElementById('fields-title');
    const path = document.getElementById('fields-path');
    const body = document.querySelector('#fields-table tbody');
    path.replaceChildren();
    body.replaceChildren();
    if (index === null) {
      title.textContent = 'Hover or click an outline';
      return;
    }
    const node = nodes[index];
    title.textContent = label(index);
    const chain = [];
    for (let p = parents[index]; p >= 0; p = parents[p]) chain.unshift(p);
    for (const p of chain) {
      const li = path.appendChild(document.createElement('li'));
      li.textContent = label(p);
      li.dataset.index = p;
      li.addEventListener('click', function () { select(p); });
    }
    for (const key of Object.keys(node)) {
      const value = key === 'children' ? node.children.length : node[key];
      const tr = body.appendChild(document.createElement('tr'));
      tr.dataset.field = key;
      tr.appendChild(document.createElement('th')).textContent = key;
      tr.appendChild(document.createElement('td')).textContent =
          Array.isArray(value) ? '[' + value.join(', ') + ']' : JSON.stringify(value);
    }
  }

  function hover(index) {
    if (hovered !== null && elements[hovered]) elements[hovered].classList.remove('hover');
    hovered = index;
    if (hovered !== null && elements[hovered]) elements[hovered].classList.add('hover');
    if (selected === null) showFields(hovered);
  }

  function select(index) {
    if (selected !== null && elements[selected]) elements[selected].classList.remove('selected');
    selected = index;
    if (selected !== null && elements[selected]) elements[selected].classList.add('selected');
    document.body.dataset.selected = selected === null ? '' : String(selected);
    showFields(selected !== null ? selected : hovered);
  }

  function indexAt(target) {
    const e = target.closest ? target.closest('.node') : null;
    return e ? Number(e.dataset.index) : null;
  }

  // ---- Zoom and pan: the view box follows scale and offset ---------------
  const view = {scale: 1, x: 0, y: 0, fitted: true};
  let panned = false;  // the press that just ended moved the page: its click selects nothing

  function apply() {
    const w = viewport.clientWidth || 1;
    const h = viewport.clientHeight || 1;
    svg.setAttribute('viewBox', [-view.x / view.scale, -view.y / view.scale,
                                 w / view.scale, h / view.scale].join(' '));
    document.getElementById('zoom-level').textContent = Math.round(view.scale * 100) + '%';
  }

  function fit() {
    const w = viewport.clientWidth || 1;
    const h = viewport.clientHeight || 1;
    view.scale = Math.min(w / pageWidth, h / pageHeight) * 0.98;
    view.x = (w - pageWidth * view.scale) / 2;
    view.y = (h - pageHeight * view.scale) / 2;
    view.fitted = true;
    apply();
  }

  // Moves the view so that record `index` is in the middle of it.
  function centreOn(index) {
    const box = nodes[index] && boxOf(nodes[index]);
    if (!box) return;
    view.x = viewport.clientWidth / 2 - (box[0] + box[2]) / 2 * view.scale;
    view.y = viewport.clientHeight / 2 - (box[1] + box[3]) / 2 * view.scale;
    view.fitted = false;
    apply();
  }

  // Zooms by `factor` keeping the page point under (sx, sy) in place.
  function zoomBy(factor, sx, sy) {
    const next = Math.min(MAX_SCALE, Math.max(MIN_SCALE, view.scale * factor));
    if (sx === undefined) {
      sx = viewport.clientWidth / 2;
      sy = viewport.clientHeight / 2;
    }
    view.x = sx - (sx - view.x) * (next / view.scale);
    view.y = sy - (sy - view.y) * (next / view.scale);
    view.scale = next;
    view.fitted = false;
    apply();
  }

  function setUpZoomAndPan() {
    viewport.addEventListener('wheel', function (e) {
      e.preventDefault();
      const r = viewport.getBoundingClientRect();
      const lines = e.deltaMode === 1 ? 16 : 1;  // some browsers count the wheel in lines
      zoomBy(Math.exp(-e.deltaY * lines * 0.0015), e.clientX - r.left, e.clientY - r.top);
    }, {passive: false});
    let drag = null;
    viewport.addEventListener('pointerdown', function (e) {
      if (e.button !== 0) return;
      drag = {x: e.clientX, y: e.clientY, vx: view.x, vy: view.y, moved: false};
      panned = false;
    });
    window.addEventListener('pointermove', function (e) {
      if (!drag) return;
      const dx = e.clientX - drag.x;
      const dy = e.clientY - drag.y;
      if (!drag.moved && Math.hypot(dx, dy) < DRAG_SLOP) return;
      drag.moved = true;
      viewport.classList.add('panning');
      view.x = drag.vx + dx;
      view.y = drag.vy + dy;
      view.fitted = false;
      apply();
    });
    window.addEventListener('pointerup', function () {
      panned = drag !== null && drag.moved;
      drag = null;
      viewport.classList.remove('panning');
    });
    for (const b of document.querySelectorAll('#zoom button')) {
      b.addEventListener('click', function () {
        const z = b.dataset.zoom;
        if (z === 'in') zoomBy(ZOOM_STEP);
        else if (z === 'out') zoomBy(1 / ZOOM_STEP);
        else if (z === 'fit') fit();
        else zoomBy(1 / view.scale);
      });
    }
    window.addEventListener('resize', function () { if (view.fitted) fit(); else apply(); });
  }

  // ---- Controls ----------------------------------------------------------
  function setUpControls() {
    for (const box of document.querySelectorAll('#toggles input')) {
      const apply = function () {
        const target = box.dataset.layer === 'image' ? document.getElementById('page-image')
                                                     : layers[box.dataset.layer];
        if (!target) return;
        if (box.checked) target.removeAttribute('display');
        else target.setAttribute('display', 'none');
      };
      box.addEventListener('change', apply);
      apply();
    }
    layersRoot.addEventListener('pointerover', function (e) { hover(indexAt(e.target)); });
    layersRoot.addEventListener('pointerout', function (e) {
      if (!e.relatedTarget || indexAt(e.relatedTarget) === null) hover(null);
    });
    viewport.addEventListener('click', function (e) {
      if (panned) {
        panned = false;
        return;
      }
      const index = indexAt(e.target);
      select(index === selected ? null : index);
    });
    document.addEventListener('keydown', function (e) {
      if (e.target.tagName === 'INPUT' && e.target.type !== 'checkbox') return;
      if (e.key === 'Escape') select(null);
      else if (e.key === '+' || e.key === '=') zoomBy(ZOOM_STEP);
      else if (e.key === '-') zoomBy(1 / ZOOM_STEP);
      else if (e.key === '0') fit();
      else if (e.key === '1') zoomBy(1 / view.scale);
    });
  }

  // The fragment's settings, applied through the controls themselves.
  function applyFragment() {
    const params = new URLSearchParams(location.hash.replace(/^#/, ''));
    const names = function (key) { return (params.get(key) || '').split(',').filter(Boolean); };
    const toggle = function (name, on) {
      const box = document.querySelector('#toggles input[data-layer="' + CSS.escape(name) + '"]');
      if (box && box.checked !== on) box.click();
    };
    names('hide').forEach(function (n) { toggle(n, false); });
    names('show').forEach(function (n) { toggle(n, true); });
    if (params.has('zoom')) {
      const z = Number(params.get('zoom'));
      if (z > 0) zoomBy(z / view.scale);
    }
    if (params.has('select')) {
      const index = Number(params.get('select'));
      const target = elements[index];
      if (target && target.getClientRects().length > 0) {
        target.dispatchEvent(new MouseEvent('click', {bubbles: true}));
      } else if (nodes[index]) {
        select(index);
      }
      if (params.has('zoom')) centreOn(index);
    }
  }

  try {
    const data = JSON.parse(document.getElementById('docstruct-data').textContent);
    if (data.status !== 0 || !data.page) throw new Error('no structure: ' + data.statusText);
    for (const root of Array.isArray(data.page) ? data.page : [data.page]) collect(root, -1);
    const first = nodes[0] || {};
    draw(first.kind === 'page' ? first.resolution : 0);
    setUpZoomAndPan();
    setUpControls();
    fit();
    applyFragment();
    document.body.dataset.records = String(nodes.length);
    document.body.dataset.ready = '1';
  } catch (err) {
    document.body.dataset.error = String(err && err.message || err);
    document.getElementById('fields-title').textContent = 'The view could not be built: ' + document.body.dataset.error;
  }
})();
